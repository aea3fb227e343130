/*
 * Applies the sign-in calendar's rules to two stored values, the number of days signed and the
 * date of the last signing. Each decision starts from ReadSignIn and takes the current date as an
 * argument. A full week offers no cell until BeginSignInDay clears it, so that call opens the day,
 * and SignCell checks again before it writes.
 */
#include "features/daily_bonus/sign_in_rules.h"

#include <algorithm>
#include <string>

#include "core/settings_store_manager.h"
#include "engine/base/log.h"

namespace Daily {

using Common::SettingsStoreManager;

SignInState ReadSignIn() {
    SignInState state;
    const int stored = SettingsStoreManager::GetSignNum();
    // A stored 9 reads as 7 and a -2 as 0; the stored value itself is left alone.
    state.signNum = std::clamp(stored, 0, kSignInDays);
    if (state.signNum != stored)
        engine::Log::Warning("[DailyBonus] stored signNum " + std::to_string(stored) + " is out of range; read as " +
                             std::to_string(state.signNum));
    const std::string text = SettingsStoreManager::GetSignData();
    if (auto date = SettingsStoreManager::TextToDate(text)) {
        state.signData = *date;
    } else {
        engine::Log::Warning("[DailyBonus] stored signData '" + text + "' is not a date; read as never");
    }
    return state;
}

bool SameDay(const engine::DateTime& a, const engine::DateTime& b) { return a.Date() == b.Date(); }

bool CanReceiveRewards(const SignInState& state, const engine::DateTime& now) { return !SameDay(state.signData, now); }

bool NeedClean(const SignInState& state, const engine::DateTime& today) {
    // The date test keeps a full week on display for the rest of the day of its seventh signing.
    return !SameDay(state.signData, today) && state.signNum >= kSignInDays;
}

int ClaimableCell(const SignInState& state, const engine::DateTime& today, size_t tableRows) {
    if (SameDay(state.signData, today) || state.signNum >= kSignInDays) return -1;
    if (tableRows < static_cast<size_t>(kSignInDays)) return -1;
    // The count of signed days is also the index of the next cell: after 3 signings it is cell 3,
    // the fourth day.
    return state.signNum;
}

SignInState BeginSignInDay(const engine::DateTime& today) {
    SignInState state = ReadSignIn();
    if (NeedClean(state, today)) {
        SettingsStoreManager::DeleteKey(SettingsStoreManager::SignNum);
        SettingsStoreManager::DeleteKey(SettingsStoreManager::SignData);
        state = ReadSignIn();
    }
    return state;
}

bool SignCell(int cell, const engine::DateTime& today, size_t tableRows) {
    const SignInState state = ReadSignIn();
    // The negative test is needed because ClaimableCell answers -1 for none, which a cell of -1
    // would match.
    if (cell < 0 || ClaimableCell(state, today, tableRows) != cell) {
        engine::Log::Warning("[DailyBonus] cell " + std::to_string(cell) + " cannot be claimed now; nothing paid");
        return false;
    }
    SettingsStoreManager::SetSignData(today);
    SettingsStoreManager::SetSignNum(state.signNum + 1);
    return true;
}

}  // namespace Daily
