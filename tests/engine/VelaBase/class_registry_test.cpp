// The class registry as the engine's initialisation fills it, and loading without it.
#include "../RegistrySnapshot.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "Velart.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> RegisteredNames()
{
    std::vector<std::string> names;
    for (const auto& e : ControlClasses())
        names.push_back(e.Name);
    return names;
}

// Failure reaches the caller as an exception from LoadFromFiler; its return value is not looked at
// here.
void Load(TVelaPanel& panel, const std::string& text)
{
    TMemoryStream stream(text);
    auto filer = panel.CreateFiler(&stream, fpLoading, false);
    panel.LoadFromFiler(*filer, ldDocument);
}

// One layer and one page holding one box, so a load has to find three classes by name: TVelaLayer,
// TVelaScheme and TVelaBox.
const char kDocument[] = "document\n  object Layer1: TVelaLayer\n  end\n  object Page: TVelaScheme\n"
                         "    object Box1: TVelaBox\n      Left = 1000\n    end\n  end\nend\n";

}  // namespace

TEST(ClassRegistry, InitialisationRegistersTheEngineClassesOnceInTheirOrder)
{
    // Must stand before the clearing, since it copies the registry when constructed; its
    // destructor puts the entries back even when an assertion leaves the test early.
    TRegistrySnapshot snapshot;
    ClearControlClasses();
    // Compared element by element, so a class added to the initialisation needs its name here at
    // the same position.
    const std::vector<std::string> order{"TVelaLayer", "TVelaScheme",  "TVelaControl", "TVelaServiceControl",
                                         "TVelaGroup", "TVelaClone",   "TVelaBox",     "TVelaEllipse",
                                         "TVelaArc",   "TVelaPicture", "TVelaText",    "TVelaCurve",
                                         "TVelaConnector", "TVelaRegularPolygon"};
    InitializeVelart();
    EXPECT_EQ(RegisteredNames(), order);
    // Neither a second initialisation nor a single repeated registration may add an entry or move
    // one.
    InitializeVelart();
    RegisterControlClass<TVelaBox>("TVelaBox");
    EXPECT_EQ(RegisteredNames(), order);
    // The containers and the grid are made by the panel only.
    for (const char* name : {"TVelaLayers", "TVelaSchemes", "TVelaCustomScheme", "TVelaGrid"})
        EXPECT_EQ(FindControlClass(name), nullptr) << name;
}

TEST(ClassRegistry, LoadingWithoutRegisteredClassesFailsLoudlyAndInitialisationMendsIt)
{
    // Made while the registry is still as the test found it, and used for both loads below.
    TVelaPanel panel;
    {
        TRegistrySnapshot snapshot;
        ClearControlClasses();
        try {
            Load(panel, kDocument);
            ADD_FAILURE() << "the document loaded without classes";
        } catch (const Exception& e) {
            // The message has to name the call that fills the registry, so that whoever forgot it
            // learns what to do.
            EXPECT_NE(std::string(e.what()).find("InitializeVelart"), std::string::npos) << e.what();
        }
        // The failed load leaves a new document, as every failed load does.
        ASSERT_EQ(panel.Schemes()->ChildCount(), 1);
        EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);

        // The same panel loads the same text again, which shows that the failed attempt left it
        // usable.
        InitializeVelart();
        Load(panel, kDocument);
        // Stops the test on an empty page, before Children(0) is read below.
        ASSERT_EQ(panel.ActiveScheme()->ChildCount(), 1);
        EXPECT_EQ(panel.ActiveScheme()->Name(), "Page");
        EXPECT_STREQ(panel.ActiveScheme()->Children(0)->ClassName(), "TVelaBox");
    }
}
