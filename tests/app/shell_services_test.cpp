#include "services/menu_account.h"

#include <gtest/gtest.h>

#include "core/services.h"
#include "services/auth_manager.h"
#include "ui/menu_services.h"
#include "tests/support/test_world.h"

namespace app {
namespace {

// The account the menu sees hears the sign-in events of the services; after the registry
// is reset those events must reach nothing that is gone, and a new set-up hears them once.
TEST(ShellServices, AccountListenersEndWithTheRegistry) {
    test_world::TestWorld world;
    const size_t signInBefore = AuthGoogle::LoginGoogleSuccessEvent.ListenerCount();
    const size_t logoutBefore = AuthManager::LogoutEvent.ListenerCount();

    ::Services::ProvideMenuAccount();
    int heard = 0;
    Common::Services::Get<Shell::IAccount>().AddListener([&](bool) { ++heard; });
    AuthGoogle::LoginGoogleSuccessEvent.Invoke();
    EXPECT_EQ(heard, 1);

    Common::Services::ResetAll();
    EXPECT_EQ(AuthGoogle::LoginGoogleSuccessEvent.ListenerCount(), signInBefore);
    EXPECT_EQ(AuthManager::LogoutEvent.ListenerCount(), logoutBefore);
    AuthGoogle::LoginGoogleSuccessEvent.Invoke();  // reaches no freed account
    AuthManager::LogoutEvent.Invoke();
    EXPECT_EQ(heard, 1);

    ::Services::ProvideMenuAccount();
    EXPECT_EQ(AuthGoogle::LoginGoogleSuccessEvent.ListenerCount(), signInBefore + 1);
}

}  // namespace
}  // namespace app
