#pragma once

#include "engine/Component.h"
#include "shell/shop/StoreCatalogue.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QUrl>

#include <set>
#include <string>
#include <vector>

namespace tavu::shell {

class EquipmentsScript;

// The cards of a store page, one row per item in the page's order.
class StoreItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        CardNameRole = Qt::UserRole + 1,  // "StoreBoard_<id>" / "StoreBead_<id>"
        ItemIdRole,
        StateRole,   // STORE_ITEM_STATE
        AmountRole,  // price or ad counter
        PictureRole  // the grid picture's source: built-in, or the thumbnail through the image loader
    };

    explicit StoreItemsModel(const EquipmentsScript* page);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset();
    void refresh(int row);

private:
    const EquipmentsScript* page_;
};

// One store page: the boards or the beads as cards, each in one of five
// states (selected, select, coin price, cash price, ads to watch). The action
// button of a card selects an owned item, buys it with coins or cash, or
// plays a rewarded ad toward unlocking it; its picture opens a preview.
//
// A purchase changes the item only once the server holds the new balance:
// while the write is on its way the busy overlay shows and further taps on
// that card are ignored; a refused write leaves the balance and the item as
// they were and says so. The owned state is kept even when the answer comes
// after the page has closed.
class EquipmentsScript : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(int currentEquipMode READ currentEquipModeValue CONSTANT)
    Q_PROPERTY(QObject* items READ itemsModel CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QUrl loaderIcon READ loaderIcon CONSTANT)
    Q_PROPERTY(bool ui_LoadingPanel MEMBER ui_LoadingPanel NOTIFY changed)
    Q_PROPERTY(bool isLoadedFromHardcoded MEMBER isLoadedFromHardcoded NOTIFY changed)
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY changed)
    Q_PROPERTY(QUrl previewPicture READ previewPicture NOTIFY changed)
    Q_PROPERTY(bool previewCloseEnabled MEMBER previewCloseEnabled NOTIFY changed)
public:
    static constexpr int SELECTED = STORE_ITEM_STATE::SELECTED;
    static constexpr int SELECT = STORE_ITEM_STATE::SELECT;
    static constexpr int COIN_ON_BUY = STORE_ITEM_STATE::COIN_ON_BUY;
    static constexpr int CASH_ON_BUY = STORE_ITEM_STATE::CASH_ON_BUY;
    static constexpr int AD_WATCH_ON_BUY = STORE_ITEM_STATE::AD_WATCH_ON_BUY;
    static constexpr const char* LOADER_ICON = "qrc:/UI/loader.png";

    EquipmentsScript(EQUIPMENT_MODE mode, QObject* parent = nullptr);

    EQUIPMENT_MODE currentEquipMode;
    std::string filename;  // the preference key of the page's list
    std::vector<StoreItemModel> storeItems;
    int index = -1;  // the card whose action was tapped last
    bool ui_LoadingPanel = false;
    bool isLoadedFromHardcoded = false;
    bool previewCloseEnabled = false;

    void start() override;
    // The page is shown: the busy overlay goes.
    void OnShown();

    Q_INVOKABLE void BuyItemClicked(int index);
    Q_INVOKABLE void BoardPreviewClicked(int index) { OpenPreview(index); }
    Q_INVOKABLE void BeadPreviewClicked(int index) { OpenPreview(index); }
    // The preview's picture finished loading, shown or not.
    Q_INVOKABLE void PreviewLoadEnded();
    Q_INVOKABLE void ClosePreview();
    void AdSuccessCompleted();
    void ChangeItemState(int index);

    // The grid picture of a card.
    QUrl PictureOf(const StoreItemModel& item) const;
    QString CardName(const StoreItemModel& item) const;

    int count() const { return int(storeItems.size()); }
    QUrl loaderIcon() const { return QUrl(QString::fromLatin1(LOADER_ICON)); }
    bool previewShown() const { return previewIndex_ >= 0; }
    QUrl previewPicture() const;

signals:
    void changed();

private:
    void StoreItemsInit();
    void OpenPreview(int index);
    void Buy(int index, bool withCash);
    void MarkOwned(int id);
    void Save();
    int currentEquipModeValue() const { return int(currentEquipMode); }
    QObject* itemsModel() const { return model_; }

    StoreItemsModel* model_;
    std::set<int> pending_;  // ids whose purchase awaits the server
    int previewIndex_ = -1;
};

}  // namespace tavu::shell
