// A list's sink that only hands it a history, for lists whose events answer everything else.
#pragma once

#include "VelaProps/PropList.h"

class THistorySink : public TPropListSink {
public:
    explicit THistorySink(THistoryLink* history) : History(history) {}
    void PropChanging(TPropList*, TCustomProp*) override {}
    void PropUpdated(TPropList*, TCustomProp*) override {}
    void QueryPropStored(TPropList*, TCustomProp*, const std::string&, bool&) override {}
    void QueryPropReadOnly(TPropList*, TCustomProp*, bool&) override {}
    void QueryPropHistoryAction(TPropList*, TCustomProp*, THistoryActionClass&) override {}
    bool OverridesHistoryAction() const override { return false; }
    bool TakeDeferredValue(TPropList*, TCustomProp*, const TVariant&) override { return false; }
    THistoryLink* PropHistory() override { return History; }
    THistoryLink* History;
};
