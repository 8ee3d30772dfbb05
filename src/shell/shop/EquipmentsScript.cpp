/*
 * Runs a store page: loads its item list, shows it as cards through a list model and moves items
 * between priced, owned and selected states. The model reads storeItems straight from the page, so
 * views see a change only after a reset or a row refresh. start() has to fill the list first; taps
 * then arrive by row and change an item at once, or later when a purchase or an ad reports back. A
 * purchase's answer finds its item by id, while an ad's reward goes to the card tapped last.
 */
#include "shell/shop/EquipmentsScript.h"

#include "accounts/PurchaseItemScript.h"
#include "accounts/SSTools.h"
#include "match/session/GameSession.h"
#include "services/connectivity/Alerts.h"
#include "services/images/TavuImageProvider.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/rewards/RewardedAds.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStore, "tavu.store")

namespace tavu::shell {

using accounts::PurchaseItemScript;
using accounts::SSTools;

// --- StoreItemsModel ---

StoreItemsModel::StoreItemsModel(const EquipmentsScript* page) : QAbstractListModel(nullptr), page_(page) {}

// The list is flat, so a valid parent has no rows; only the root reports the page's count.
int StoreItemsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : page_->count();
}

// A row past the end of the page's current list yields an invalid QVariant instead of reading
// outside the vector.
QVariant StoreItemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= page_->count())
        return {};
    const StoreItemModel& item = page_->storeItems[std::size_t(index.row())];
    switch (role) {
        case CardNameRole:
            return page_->CardName(item);
        case ItemIdRole:
            return item.id;
        case StateRole:
            return item.type;
        case AmountRole:
            return item.amount;
        case PictureRole:
            return page_->PictureOf(item);
        default:
            return {};
    }
}

QHash<int, QByteArray> StoreItemsModel::roleNames() const {
    return {{CardNameRole, "cardName"},
            {ItemIdRole, "itemId"},
            {StateRole, "itemState"},
            {AmountRole, "amount"},
            {PictureRole, "picture"}};
}

void StoreItemsModel::reset() {
    beginResetModel();
    endResetModel();
}

// With no roles named, dataChanged makes views read every role of the row again, so one call
// covers a changed state and a changed ad counter.
void StoreItemsModel::refresh(int row) {
    emit dataChanged(index(row), index(row));
}

// --- EquipmentsScript ---

EquipmentsScript::EquipmentsScript(EQUIPMENT_MODE mode, QObject* parent)
    : Component(parent),
      currentEquipMode(mode),
      filename(StoreItemsKey(mode)),
      model_(new StoreItemsModel(this)) {
    // The model's constructor takes a const page, which cannot serve as a QObject parent, so
    // ownership is set here.
    model_->setParent(this);
}

// The list and the built-in flag must both be in place before the model resets, because views then
// ask for pictures and PictureOf chooses their source by that flag.
void EquipmentsScript::start() {
    PageItems page = GetStoreItems(currentEquipMode);
    storeItems = std::move(page.items);
    isLoadedFromHardcoded = page.isLoadedFromHardcoded;
    StoreItemsInit();
}

void EquipmentsScript::StoreItemsInit() {
    model_->reset();
    emit changed();
}

void EquipmentsScript::OnShown() {
    ui_LoadingPanel = false;
    emit changed();
}

QString EquipmentsScript::CardName(const StoreItemModel& item) const {
    return (currentEquipMode == EQUIPMENT_MODE::BOARD ? QStringLiteral("StoreBoard_") : QStringLiteral("StoreBead_")) +
           QString::number(item.id);
}

QUrl EquipmentsScript::PictureOf(const StoreItemModel& item) const {
    if (isLoadedFromHardcoded)
        return currentEquipMode == EQUIPMENT_MODE::BOARD ? BOARD_ASSETS::GetDefaultBoard(item.id)
                                                         : BEAD_ASSETS::GetDefaultBead(item.id);
    if (item.thumbnail.empty())
        return {};  // the loading placeholder stays
    return TavuImageProvider::sourceFor(QString::fromStdString(item.thumbnail),
                                        QString::fromLatin1(CONSTANTS::PATH_THUMBNAILS));
}

void EquipmentsScript::ChangeItemState(int row) {
    if (row >= 0 && row < count())
        model_->refresh(row);
}

void EquipmentsScript::Save() {
    SaveStoreItems(currentEquipMode, storeItems);
}

// Acts on the tapped card by its state. The row is kept in index even when the tap then leads
// nowhere, as on a selected or pending card, and AdSuccessCompleted later relies on that field.
void EquipmentsScript::BuyItemClicked(int row) {
    if (row < 0 || row >= count())
        return;
    index = row;
    StoreItemModel& item = storeItems[std::size_t(row)];
    if (item.type == SELECTED)
        return;
    if (pending_.count(item.id))
        return;  // its purchase is on its way to the server

    auto* purchase = PurchaseItemScript::Instance();
    switch (item.type) {
        case SELECT: {
            // Every selected row falls back to SELECT before the tapped one is set, which keeps
            // one selection per page. With 101 selected, a tap on 102 leaves 101 at SELECT and 102
            // at SELECTED.
            for (int i = 0; i < count(); ++i) {
                if (storeItems[std::size_t(i)].type == SELECTED) {
                    storeItems[std::size_t(i)].type = SELECT;
                    ChangeItemState(i);
                }
            }
            item.type = SELECTED;
            ChangeItemState(row);
            SaveLoadData::SetInt(SelectedItemKey(currentEquipMode), item.id);
            break;
        }
        case COIN_ON_BUY:
        case CASH_ON_BUY: {
            const bool withCash = item.type == CASH_ON_BUY;
            // A cash card needs a positive price to be bought; at 0 or below the tap does nothing.
            if (withCash && item.amount <= 0)
                break;
            // A missing purchase service counts as too small a balance, so Buy is not reached
            // without one.
            const bool enough = purchase && (withCash ? purchase->HasEnoughCash(item.amount)
                                                      : purchase->HasEnoughCoins(item.amount));
            if (!enough) {
                qCInfo(lcStore).noquote() << (withCash ? "No enough cash to buy!!" : "No enough coins to buy!!");
                Alerts::Show(QString::fromLatin1(withCash ? Alerts::NO_ENOUGH_CASH : Alerts::NO_ENOUGH_COINS));
                break;
            }
            Buy(row, withCash);
            break;
        }
        case AD_WATCH_ON_BUY: {
            if (IRewardedAdService::Instance()->IsRewardedAvailable()) {
                ShowRewardedFor(this, [this] { AdSuccessCompleted(); });
            } else {
                qCInfo(lcStore).noquote() << "ads not available!!";
                SSTools::ShowMessage(match::Localised("ADS_NOT_AVAILABLE_NOW",
                                                      QStringLiteral("Ads not available right now, try again later!")),
                                     SSTools::Position::bottom, SSTools::Time::threeSecond);
            }
            break;
        }
        default:
            break;
    }
    // While a purchase is still unanswered, the list saved here shows the item at its price;
    // MarkOwned saves again once it is owned.
    Save();
}

// Relies on BuyItemClicked having checked the row, the purchase service and the balance; none of
// them is tested again here.
void EquipmentsScript::Buy(int row, bool withCash) {
    const StoreItemModel& item = storeItems[std::size_t(row)];
    const int id = item.id;
    const EQUIPMENT_MODE mode = currentEquipMode;
    // The id goes in before the purchase is handed over, so the callback finds it to erase however
    // soon it runs.
    pending_.insert(id);
    ui_LoadingPanel = true;
    emit changed();

    // The callback may outlive the page, so it holds a QPointer, which turns null when the page is
    // destroyed, and its own copies of id and mode.
    QPointer<EquipmentsScript> self(this);
    auto finished = [self, id, mode](bool ok) {
        if (!ok) {
            qCWarning(lcStore) << "the purchase of item" << id << "was not written";
            SSTools::ShowMessage(match::Localised("PURCHASE_FAILED",
                                                  QStringLiteral("The purchase did not go through. Nothing was "
                                                                 "charged; please try again.")),
                                 SSTools::Position::bottom, SSTools::Time::threeSecond);
        } else if (self) {
            self->MarkOwned(id);
        } else {
            // The page has closed: the stored list takes the owned item.
            auto stored = SaveLoadData::GetModel<MyStoreItem>(StoreItemsKey(mode));
            if (stored) {
                // Only an item still at a price becomes SELECT, so one already selected keeps its
                // state.
                for (StoreItemModel& i : stored->storeItems)
                    if (i.id == id && (i.type == COIN_ON_BUY || i.type == CASH_ON_BUY))
                        i.type = SELECT;
                SaveStoreItems(mode, stored->storeItems);
            }
        }
        // Runs after success and failure alike, so a refused card can be tapped again. With two
        // purchases under way, the first answer leaves one id in the set and the overlay stays up.
        if (self) {
            self->pending_.erase(id);
            self->ui_LoadingPanel = !self->pending_.empty();
            emit self->changed();
        }
    };
    auto* purchase = PurchaseItemScript::Instance();
    if (withCash)
        purchase->UseCash(item.amount, std::move(finished));
    else
        purchase->UseCoins(item.amount, std::move(finished));
}

// Looks the item up by id because the answer comes later than the tap. The price check keeps an
// item that is already owned or selected from being set back to SELECT.
void EquipmentsScript::MarkOwned(int id) {
    for (int i = 0; i < count(); ++i) {
        StoreItemModel& item = storeItems[std::size_t(i)];
        if (item.id == id && (item.type == COIN_ON_BUY || item.type == CASH_ON_BUY)) {
            item.type = SELECT;
            ChangeItemState(i);
        }
    }
    Save();
}

// Counts one watched ad for the card in index. An amount of 20 falls to 0 over twenty ads, and the
// twenty-first finds 0 and turns the item into SELECT.
void EquipmentsScript::AdSuccessCompleted() {
    if (index < 0 || index >= count())
        return;
    StoreItemModel& item = storeItems[std::size_t(index)];
    if (item.type != AD_WATCH_ON_BUY)
        return;  // another card was tapped since the ad began
    if (item.amount <= 0)
        item.type = SELECT;
    else
        --item.amount;
    ChangeItemState(index);
    Save();
}

void EquipmentsScript::OpenPreview(int row) {
    if (row < 0 || row >= count())
        return;
    previewIndex_ = row;
    // A built-in picture is there at once; a downloaded one enables the
    // close button when its loading ends.
    previewCloseEnabled = isLoadedFromHardcoded || storeItems[std::size_t(row)].url.empty();
    emit changed();
}

QUrl EquipmentsScript::previewPicture() const {
    if (previewIndex_ < 0 || previewIndex_ >= count())
        return {};
    const StoreItemModel& item = storeItems[std::size_t(previewIndex_)];
    if (isLoadedFromHardcoded)
        return PictureOf(item);
    if (item.url.empty())
        return {};
    return TavuImageProvider::sourceFor(QString::fromStdString(item.url));
}

// Does nothing when no preview is open or closing is already allowed, so repeated load reports
// emit no extra change.
void EquipmentsScript::PreviewLoadEnded() {
    if (previewIndex_ < 0 || previewCloseEnabled)
        return;
    previewCloseEnabled = true;
    emit changed();
}

// Refuses until closing is enabled, so a downloaded picture has to end its loading first.
void EquipmentsScript::ClosePreview() {
    if (previewIndex_ < 0 || !previewCloseEnabled)
        return;
    previewIndex_ = -1;
    emit changed();
}

}  // namespace tavu::shell
