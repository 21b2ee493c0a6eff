// TVelaPanelFiler: the panel's documents on streams. It loads a whole document, a clipboard
// section or a merge of another document, reads one control's object block (a template's clone,
// a duplicate), saves the document, the selection or one control, copies a whole document from
// another panel, and moves controls through the clipboard, where pictures and texts from other
// programs become new controls. Every transfer goes through a TVelaFiler and reports its
// progress to the panel.
#pragma once

#include "VelaFormat/Filer.h"

#include <memory>
#include <string>

class TVelaPanel;
class TVelaControl;
class TVelaLayer;
class TStream;

// What LoadFromFiler reads: a whole document, a clipboard section into the active scheme, or
// the schemes and layers of a document merged into this one.
enum TVelaLoadMode { ldDocument, ldClipboard, ldMerge };

class TVelaPanelFiler {
public:
    explicit TVelaPanelFiler(TVelaPanel& panel) : FPanel(panel) {}
    TVelaPanelFiler(const TVelaPanelFiler&) = delete;
    TVelaPanelFiler& operator=(const TVelaPanelFiler&) = delete;

    // A filer on stream that reports its progress to the panel as process.
    std::unique_ptr<TVelaFiler> CreateFiler(TStream* stream, TVelaFilerProcess process, bool binary);
    bool LoadFromFile(const std::string& fileName);
    bool LoadFromFiler(TVelaFiler& filer, TVelaLoadMode mode);
    TVelaControl* LoadControl(TVelaFiler& filer, TVelaControl* parent, const TVelaStatement& header, bool keepOrphan);
    TVelaControl* DuplicateControl(TVelaControl* source, TVelaControl* parent, TVelaLayer* layer);
    bool SaveToFiler(TVelaFiler& filer, bool selectionOnly, TVelaControl* control, bool childrenOnly);
    void SaveToFile(const std::string& fileName);
    void Assign(TVelaPanel& source);
    TVelaLoadMode LoadMode() const { return FLoadMode; }

    bool CanPaste(bool ownFormatOnly);
    void Paste(bool ownFormatOnly);
    bool CopyToClipboard();

private:
    void DoProgress(int progress, TVelaFilerProcess process);
    void ReadDocumentBody(TVelaFiler& filer, TVelaControl* parent);
    void CentreInWindow(TVelaControl* control);

    TVelaPanel& FPanel;
    TVelaLoadMode FLoadMode = ldDocument;
    TVelaFilerProcess FFilerProcess = fpNone;  // the transfer the panel started last
};
