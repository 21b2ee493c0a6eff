// TformAbout: the About box: program name, version, copyright, e-mail and web address, the
// operating system and the physical memory.
#pragma once

#include "apps/rowscope/VersionInfo.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"

#include <memory>

class TformAbout : public TForm {
public:
    TformAbout();

    TFramePanel PanelLogo1;
    TImage imageAbout1;
    TLabel lblApplicationName;
    TLabel lblVersion;
    TLabel lblCopyright;
    TLabel lbEMaileCaption;
    TLabel lbEMail;
    TLabel lblHyperlinkCaption;
    TLabel lblHyperlink;
    TBevel Bevel1;
    TLabel lblOSInformation;
    TLabel lblOSMemoryAvailableCaption;
    TLabel lblOSMemoryAvailable;
    TButton buttonOK;

    void lblHyperlinkClick();
    void lbEMailClick();
    // Fills the labels from version data (its words and strings) and a memory size; the
    // constructor feeds them from the program and the machine.
    void FillVersionInfo(bool haveVersion, const std::vector<std::string>& strings, TFileVersion version);
    void FillMemoryInfo(uint64_t totalBytes);
    // Places the labels so that every text shows whole at the platform's fonts, growing the
    // dialog beyond its design size only when a text needs it.
    void LayOut();

    // Where links go: OpenURL by default; tests watch it.
    static std::function<bool(const std::string&)> OpenLink;
};

// Draws the program's logo: a small table under a magnifying lens.
void DrawRowscopeLogo(TBitmap& bmp);
// Creates the About box, shows it modally and frees it.
void ShowAbout();
