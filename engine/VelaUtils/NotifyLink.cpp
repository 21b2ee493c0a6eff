#include "VelaUtils/NotifyLink.h"

#include "platform/SysUtils.h"

TNotifyLink::TNotifyLink(void* owner) : FOwner(owner)
{
    if (!owner)
        throw Exception("Owner must exist");
}

TNotifyLink::~TNotifyLink() { BeginDestroy(); }

int TNotifyLink::IndexOf(const TNotifyLink* link) const
{
    for (size_t i = 0; i < FLinks.size(); ++i)
        if (FLinks[i].second == link)
            return int(i);
    return -1;
}

int TNotifyLink::Subscribe(TNotifyLink* link)
{
    // A link being destroyed takes no new partner on either side.
    if (!link || FDestroying || link->FDestroying)
        return -1;
    int i = IndexOf(link);
    if (i < 0) {
        FLinks.push_back({1, link});
        link->FLinks.push_back({0, this});
        return 1;
    }
    return ++FLinks[size_t(i)].first;
}

int TNotifyLink::Unsubscribe(TNotifyLink* link)
{
    if (!link || FDestroying)
        return -1;
    int i = IndexOf(link);
    if (i < 0)
        return -1;
    int newCount = FLinks[size_t(i)].first - 1;
    if (newCount < 0)
        return newCount;  // a back-reference: this link listens to link, not the other way
    FLinks[size_t(i)].first = newCount;
    if (newCount == 0) {
        int j = link->IndexOf(this);
        if (j >= 0 && link->FLinks[size_t(j)].first == 0) {
            link->FLinks.erase(link->FLinks.begin() + j);
            FLinks.erase(FLinks.begin() + i);
        }
    }
    return newCount;
}

int TNotifyLink::Notify(const TNotifyLinkInfo& info)
{
    if (FDestroying)
        return 0;
    int called = 0;
    // Handlers may subscribe or unsubscribe: the list is read again at every step.
    for (size_t i = 0; i < FLinks.size(); ++i) {
        // Plain locals: lambdas below capture them, which older compilers refuse for bindings.
        auto count = FLinks[i].first;
        auto* link = FLinks[i].second;
        if (count > 0 && link->OnNotify && !link->FDestroying) {
            CallGuarded([&] { link->OnNotify(link, this, info); });
            ++called;
        }
    }
    return called;
}

int TNotifyLink::NotifyControl(TVelaControl* control, TVelaNotify notify)
{
    TNotifyLinkInfo info;
    info.Code = ncControlNotify;
    info.Control = control;
    info.Notify = notify;
    return Notify(info);
}

int TNotifyLink::NotifyProp(TCustomProp* prop, bool before)
{
    TNotifyLinkInfo info;
    info.Code = before ? ncPropChanging : ncPropChanged;
    info.Prop = prop;
    return Notify(info);
}

void TNotifyLink::BeginDestroy()
{
    TNotifyLinkInfo info;
    info.Code = ncDestroy;
    if (!FDestroying) {
        FDestroying = true;
        if (OnFreeNotify)
            CallGuarded([&] { OnFreeNotify(this, nullptr, info); });
    }
    while (!FLinks.empty()) {
        TNotifyLink* link = FLinks.back().second;
        if (link->IndexOf(this) >= 0) {
            if (link->OnFreeNotify)
                CallGuarded([&] { link->OnFreeNotify(link, this, info); });
            int j = link->IndexOf(this);  // the handler may have removed it
            if (j >= 0)
                link->FLinks.erase(link->FLinks.begin() + j);
        }
        // The handler may also have changed this list; drop our pair for link wherever it is.
        int k = IndexOf(link);
        if (k >= 0)
            FLinks.erase(FLinks.begin() + k);
    }
}
