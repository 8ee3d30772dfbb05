#pragma once

#include "accounts/LoginManager.h"

#include <QObject>

#include <functional>

namespace tavu::accounts {

// The social login of the settings screen: the same chain as the login
// page's, reporting through two callbacks instead of switching panels.
class FBLoginManager : public QObject {
    Q_OBJECT
public:
    explicit FBLoginManager(QObject* parent = nullptr);

    rtdb::DatabaseReference reference;
    std::function<void()> onFacebookLoginSuccess;
    std::function<void()> onFacebookLoginFailed;

    void FacebookLogin(std::function<void()> onLoginSuccess, std::function<void()> onLoginFailed);

private:
    void DealWithFbMenus(bool isLoggedIn);
    void LoginFBUser(FBUserDetails profile);
    void FBLoginSuccess();
    void LoginFailed();
    void Failed();
};

}  // namespace tavu::accounts
