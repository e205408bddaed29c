/*
 * Holds what resource records share: the callbacks told when loading ends, and the steps taken
 * when the last reference goes. Derived classes report progress through SetState and clean up in
 * OnReleaseRes, where they can call RemoveFromResMgr to leave the table.
 */
#include "resources/Res.h"

#include "engine/core/TypeName.h"
#include "resources/ResMgr.h"

#include <algorithm>

namespace CoolFramework {

const char* ResStateName(ResState state) {
    switch (state) {
    case ResState::Waiting:
        return "Waiting";
    case ResState::Loading:
        return "Loading";
    case ResState::Loaded:
        return "Loaded";
    }
    return "Waiting";
}

// std::function objects cannot be compared with each other, so the shared pointer gives each
// callback an identity by which UnRegisterLoadedEvent finds it.
Res::LoadedCallback Res::MakeLoadedCallback(std::function<void(Res*)> fn) {
    return std::make_shared<const std::function<void(Res*)>>(std::move(fn));
}

Res::Res(std::string name) : mName(std::move(name)) {}

void Res::RegisterLoadedEvent(LoadedCallback onLoaded) {
    if (onLoaded)
        mOnLoaded.push_back(std::move(onLoaded));
}

void Res::UnRegisterLoadedEvent(const LoadedCallback& onLoaded) {
    // Searches from the back: with A, B, A registered, removing A leaves A, B. A reverse
    // iterator's base() lies one past its element, hence the std::next before erasing.
    auto it = std::find(mOnLoaded.rbegin(), mOnLoaded.rend(), onLoaded);
    if (it != mOnLoaded.rend())
        mOnLoaded.erase(std::next(it).base());
}

void Res::SetState(ResState state) {
    mState = state;
    if (state != ResState::Loaded || mOnLoaded.empty())
        return;
    // The snapshot keeps every callback of this notification alive and called, whatever
    // the callbacks do to the list.
    const auto callbacks = mOnLoaded;
    // Keeps the record alive through the loop, as a callback may drop the last reference to it.
    auto self = weak_from_this().lock();
    for (const auto& cb : callbacks)
        (*cb)(this);
}

std::string Res::FullTypeName() const {
    const std::string qualified = engine::DemangledName(typeid(*this));
    std::string name;
    name.reserve(qualified.size());
    for (size_t i = 0; i < qualified.size(); ++i) {
        if (qualified.compare(i, 2, "::") == 0) {
            name.push_back('.');
            ++i;
        } else {
            name.push_back(qualified[i]);
        }
    }
    return name;
}

void Res::OnZeroRef() {
    auto self = weak_from_this().lock(); // the table may hold the last owner
    // Set first, so that code reached from OnReleaseRes already finds the record marked as
    // released.
    mReleased = true;
    OnReleaseRes();
}

void Res::RemoveFromResMgr() {
    auto& list = ResMgr::Instance().LoadedResList;
    // Compared by address, so another record of the same name stays in the list.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == this; });
    if (it != list.end())
        list.erase(it);
}

} // namespace CoolFramework
