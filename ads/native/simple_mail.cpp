/*
 * Keeps the list of letter senders and hands over their waiting letters on request. The pump set
 * here decides whether the frame's drain may deliver.
 */
#include "ads/native/simple_mail.h"

#include <algorithm>

SimpleMailManager& SimpleMailManager::Instance() {
    static SimpleMailManager manager;
    return manager;
}

void SimpleMailManager::Register(BaseSpace::Senderable* sender) {
    std::lock_guard guard(lock_);
    if (std::find(senders_.begin(), senders_.end(), sender) == senders_.end()) senders_.push_back(sender);
}

void SimpleMailManager::UnRegister(BaseSpace::Senderable* sender) {
    std::lock_guard guard(lock_);
    senders_.erase(std::remove(senders_.begin(), senders_.end(), sender), senders_.end());
}

void SimpleMailManager::Update() {
    std::vector<BaseSpace::Senderable*> senders;
    {
        // The lock covers the copy alone: a handler run below may use a payload kind for the first
        // time, whose new sender calls Register and takes this same non-recursive lock.
        std::lock_guard guard(lock_);
        senders = senders_;
    }
    // Senders are process-wide and never destroyed, so the copy stays valid.
    for (auto* sender : senders) sender->Update();
}

void SimpleMailManager::SetPump(std::function<bool()> open) { pump_ = std::move(open); }

bool SimpleMailManager::PumpOpen() const { return pump_ && pump_(); }

size_t SimpleMailManager::SenderCount() const {
    std::lock_guard guard(lock_);
    return senders_.size();
}
