// Properties that refer to other objects of a document: the layer a control lies on, the scheme
// it leads to, a link to another control (or one of its properties), and a point that follows
// another control's geometry. All of them wait for the end of a load before they resolve.
#pragma once

#include "VelaProps/ValueProps.h"
#include "VelaUtils/NotifyLink.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string>

class TVelaControl;
class TVelaPanel;
class TVelaCustomScheme;
class TVelaSchemes;
class TPropRefList;

class TLayerProp : public TStrProp {
public:
    TLayerProp(TPropList* list, TPropName name);
    const char* ClassName() const override { return "TLayerProp"; }
    void SetValue(const std::string& text) override;
    // The name of the control's layer (the stored string is not used by a control's property).
    std::string GetValue() const override;
    void GetEnumList(std::vector<std::string>& strings) override;
    // The control holds its layer itself and changes it through the property's protocol.
    template <class Store>
    void ChangeLayer(Store&& store)
    {
        Change(std::forward<Store>(store));
    }
};

class TSchemeRefProp : public TCustomProp {
public:
    TSchemeRefProp(TPropList* list, TPropName name);
    const char* ClassName() const override { return "TSchemeRefProp"; }
    TVelaCustomScheme* Scheme() const { return FScheme; }
    void SetScheme(TVelaCustomScheme* s);
    TVelaSchemes* GetScope() const;
    std::string GetDisplayValue() override;
    void GetEnumList(std::vector<std::string>& strings) override;
    TVariant GetPropValue(const std::string& propName) override;
    void SetPropValue(const std::string& propName, const TVariant& value) override;

private:
    TVelaCustomScheme* FScheme = nullptr;
};

using TLinkNotifyEvent = std::function<void(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info)>;
using TLinkFreeEvent = std::function<void()>;
// The owner control's say on a new target (a control, and the property when the link is to one):
// false refuses it, and the link stays as it was.
using TLinkAcceptEvent = std::function<bool(TVelaControl* control, TCustomProp* prop)>;

class TLinkProp : public TCustomProp {
public:
    TLinkProp(TPropList* list, TPropName name);
    ~TLinkProp() override;
    const char* ClassName() const override { return "TLinkProp"; }

    TVelaControl* LinkedControl() const { return FControl; }
    TCustomProp* LinkedProp() const { return FProp; }
    std::string GetText();
    void SetLinkText(const std::string& text);
    void SetLinkedControl(TVelaControl* control);
    virtual bool SetLinked(TVelaControl* control, TCustomProp* prop);

    std::string GetDisplayValue() override { return GetText(); }
    void SetDisplayValue(const std::string& text) override;
    TVariant GetPropValue(const std::string&) override { return TVariant(GetText()); }
    void SetPropValue(const std::string& propName, const TVariant& value) override;

    TLinkNotifyEvent OnLinkNotify;
    TLinkFreeEvent OnLinkFree;
    TLinkAcceptEvent OnAcceptLink;

protected:
    virtual void LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info);
    void LinkFreed(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info);
    TVelaControl* OwnerControl() const;

    std::unique_ptr<TNotifyLink> FLink;
    std::string FText;
    bool FTextDirty = false;
    TVelaControl* FControl = nullptr;
    TCustomProp* FProp = nullptr;
    bool FCrossPanel = false;

private:
    TNotifyLink* TargetLink(TVelaControl* control, TCustomProp* prop) const;
    bool Accepts(TVelaControl* control, TCustomProp* prop) const;
};

class TLinkPointProp : public TLinkProp {
public:
    // Raises "Can't create link prop" unless the list belongs to a control.
    TLinkPointProp(TPropList* list, TPropName name);
    ~TLinkPointProp() override;
    const char* ClassName() const override { return "TLinkPointProp"; }
    bool SetLinked(TVelaControl* control, TCustomProp* prop) override;
    void SetLinkPoint(TPoint p);
    TPoint LinkPoint() const { return FPoint; }
    TRect LinkRect() const { return FLinkRect; }

protected:
    void LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info) override;

private:
    TVelaControl* FOwnControl;
    TPoint FPoint;
    TPoint FLastPoint;
    TRect FLinkRect;
};

std::string BuildLinkText(TVelaControl* control, TCustomProp* prop, bool withDocName);
// Parses a link text: "\ID:name", "\ID:name\prop", optionally after a document name (quoted
// when it holds blanks, backslashes or quotes). False when it names nothing that exists.
bool ParseLinkText(const std::string& text, TVelaPanel* panel, TVelaControl*& control, TVelaControl* owner,
                   bool translate, TPropRefList* refList, TCustomProp*& prop);

// Hooks that connect documents: a panel's document name, and the panel of a document name.
using TGetPanelDocName = std::function<std::string(TVelaPanel*)>;
using TFindPanelByDocName = std::function<TVelaPanel*(const std::string&)>;
void SetPanelDocNameHooks(TGetPanelDocName getName, TFindPanelByDocName findPanel);
std::string GetPanelDocName(TVelaPanel* panel);
TVelaPanel* FindPanelByDocName(const std::string& name);
