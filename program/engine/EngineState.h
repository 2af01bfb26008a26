#pragma once

#include <Connection.h>
#include <CurrentSurface.h>

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace folionix {

class PrintSurface;
class RegExp;

// Process-wide values shared by the engine, the preview window and the dialogs.
inline RegExp* g_objRegExp = nullptr;
inline std::vector<clsConnection> g_colElementIndents;
inline bool g_bCancelled = false;
inline bool g_bSamplePreview = false;
inline bool g_bProcessing = false;
// A preference dialog is drawing its sample page on its own surface.
inline bool g_bSampleDrawing = false;
// One run at a time: a print, preview or export run, or a sample page being drawn. While the engine
// is busy no other run may start and no sample may be drawn (a sample re-points the current surface).
inline bool EngineBusy()
{
    return g_bProcessing || g_bSampleDrawing;
}
inline int32_t g_iDocumentSection = 1;
inline int32_t g_iCurrentLanguage = 3;
inline int32_t g_iScriptSide = 1;
inline std::array<int32_t, 2> g_aDefaultLanguage{2, 1};
inline bool g_bServerLanguageSet = false;
inline bool g_bClientLanguageSet = false;
inline QString g_sExportFile;
inline QString g_sCurrentFile;
// The file whose listing the current page holds: the header and footer codes name it. It follows
// g_sCurrentFile only once a file's page break is done, so the page that break finishes still names
// the file listed on it.
inline QString g_sListedFile;

// Line numbering and indentation state of the text renderer.
inline int32_t g_lLineNumber = 1;
inline int32_t g_lIndicatorLine = 0;
inline bool g_bLineEmpty = true;
inline double g_lLineNumberWidth = 0;
inline int32_t g_iIndentLevel = 0;

// Token lists handed from parsers to output routines.
using TokenList = QStringList;
// The same tokens as views into the source buffer they were taken from (or into constant texts): valid
// while that buffer lives, and no allocation per token.
using TokenViews = std::vector<QStringView>;

// What is being printed.
enum DocumentSection : int32_t
{
    SectionListing = 1,
    SectionContents = 2,
    SectionCoverSheet = 3
};

// Raises the error of a run without a surface.
[[noreturn]] void RaiseNoSurface();

// The surface in use; raises an error when none has been set up. Asked for at every run of text.
inline PrintSurface& Surface()
{
    if (!g_vsPrinter) [[unlikely]]
        RaiseNoSurface();
    return *g_vsPrinter;
}

// Puts every shared value back to its state at process start (tests, and the start of a run).
void ResetEngineState();

} // namespace folionix
