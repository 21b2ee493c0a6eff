// TNotifyLink: a counted, two-sided subscription between properties, controls and the view.
// A link notifies the links that subscribed to it; destroying a link tells every partner and
// unlinks it from all of them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class TCustomProp;
class TVelaControl;

// The notification kinds a control or the view sends.
enum TVelaNotify {
    nkNameChanged, nkIdChanged, nkBoundsChanged, nkAnchorMoved, nkPointsChanged, nkLinkPointsChanged,
    nkChildrenChanged, nkParentChanged, nkLoadDone, nkLayerListChanged, nkSchemeListChanged,
    nkControlCreated, nkControlDestroying, nkSelectionChanged, nkPointSelectionChanged, nkScaleChanged,
    nkViewMoved
};

enum TNotifyLinkCode { ncDestroy, ncPropChanging, ncPropChanged, ncControlNotify };

struct TNotifyLinkInfo {
    TNotifyLinkCode Code = ncDestroy;
    TVelaControl* Control = nullptr;  // with ncControlNotify
    TCustomProp* Prop = nullptr;      // with ncPropChanging and ncPropChanged
    TVelaNotify Notify = nkNameChanged;
};

class TNotifyLink;
using TNotifyLinkEvent = std::function<void(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info)>;

class TNotifyLink {
public:
    // owner: the object the link belongs to; nullptr raises "Owner must exist".
    explicit TNotifyLink(void* owner);
    ~TNotifyLink();
    TNotifyLink(const TNotifyLink&) = delete;
    TNotifyLink& operator=(const TNotifyLink&) = delete;

    void* Owner() const { return FOwner; }
    bool Destroying() const { return FDestroying; }

    // link will receive this link's notifications; returns the subscription count or -1.
    int Subscribe(TNotifyLink* link);
    int Unsubscribe(TNotifyLink* link);
    // Calls every listener; returns how many were called.
    int Notify(const TNotifyLinkInfo& info);
    int NotifyControl(TVelaControl* control, TVelaNotify notify);
    int NotifyProp(TCustomProp* prop, bool before);
    int IndexOf(const TNotifyLink* link) const;
    // Starts destruction early: free-notifications go out and every partner is unlinked. The
    // destructor does it when nobody called this before.
    void BeginDestroy();

    TNotifyLinkEvent OnNotify;
    TNotifyLinkEvent OnFreeNotify;

    // (Count, Link): Count > 0 means Link listens here; 0 means this link listens to Link.
    const std::vector<std::pair<int, TNotifyLink*>>& Links() const { return FLinks; }

private:
    void* FOwner;
    bool FDestroying = false;
    std::vector<std::pair<int, TNotifyLink*>> FLinks;
};
