/*
 * Matches a line against the block-opening keywords and leaves the skipping to the form's own
 * SkipBlock.
 */
#include "VelaFormat/Coder.h"

#include "VelaFormat/Keywords.h"

bool TVelaCoder::SkipIfBlock(std::string_view line)
{
    for (const char* kw : {kwDocument, kwClipboard, kwLibrary, kwObject, kwProperty})
        if (MatchesKeyword(line, kw)) {
            SkipBlock();
            return true;
        }
    return false;
}
