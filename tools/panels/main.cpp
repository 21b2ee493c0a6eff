// panels [--seconds N] [--left X] [FILE1 [FILE2]]: two editable panel windows side by side, for trying the
// editing gestures and drag and drop between panels by hand (or with a window-system script).
// Each window shows its file, or two boxes and a curve; moving a selection out of a window drags
// it, Ctrl+Z and Ctrl+Y undo and redo, E switches to point editing and S back to selecting, in
// the window that has the focus.
#include "Velart.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Curve.h"
#include "VelaProps/BrushProp.h"
#include "platform/forms/Forms.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

void FillSample(TVelaPanel& panel, TColor color)
{
    panel.SetDocWidth(400000);
    panel.SetDocHeight(300000);
    TVelaBox* a = panel.CreateControl<TVelaBox>(20000, 20000, 60000, 40000);
    a->Brush()->SetColor(color);
    TVelaBox* b = panel.CreateControl<TVelaBox>(120000, 80000, 50000, 50000);
    b->Brush()->SetColor(clAqua);
    TVelaCurve* c = panel.CreateControl<TVelaCurve>(0, 0, 0, 0);
    c->AssignPointsArrays({{40000, 250000}, {80000, 150000}, {160000, 150000}, {200000, 250000}, {260000, 280000},
                           {320000, 200000}, {360000, 260000}},
                          {ptNode, ptControl, ptControl, ptNode, ptNode, ptNode, ptEndNode});
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 0;
    int left = 10;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (a == "--left" && i + 1 < argc)
            left = std::atoi(argv[++i]);
        else if (a == "--help" || a == "-h" || (!a.empty() && a[0] == '-')) {
            std::fputs("usage: panels [--seconds N] [--left X] [FILE1 [FILE2]]\n", a[0] == '-' && a != "--help" && a != "-h" ? stderr : stdout);
            return a == "--help" || a == "-h" ? 0 : 2;
        } else
            files.push_back(a);
    }
    try {
        Application().Initialize(argc, argv);
        InitializeVelart();
        std::unique_ptr<TVelaPanel> panels[2] = {std::make_unique<TVelaPanel>("Left"), std::make_unique<TVelaPanel>("Right")};
        for (int i = 0; i < 2; ++i) {
            TVelaPanel& p = *panels[i];
            p.CreateWindowIn(nullptr);
            p.SetBounds(left + i * 430, 10, 420, 320);
            if (size_t(i) < files.size()) {
                if (!p.LoadFromFile(files[size_t(i)])) {
                    std::fprintf(stderr, "panels: %s could not be read\n", files[size_t(i)].c_str());
                    return 1;
                }
            } else {
                FillSample(p, i == 0 ? clYellow : clFuchsia);
            }
            p.EditingEnabled = true;
            p.AutoDragEnabled = true;
            p.History()->SetActive(true);
            p.OnKeyDown = [&p](int& key, TShiftState shift) {
                if ((shift & ssCtrl) && (key == 'Z' || key == 'Y')) {
                    key == 'Z' ? p.History()->Undo() : p.History()->Redo();
                    key = 0;
                } else if (!shift && (key == 'E' || key == 'S')) {
                    p.SetToolMode(key == 'E' ? tmPointEdit : tmSelect);
                    key = 0;
                }
            };
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (seconds <= 0 || std::chrono::steady_clock::now() < end)
            Application().ProcessMessagesFor(50);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "panels: %s\n", e.what());
        return 1;
    }
    return 0;
}
