#pragma once
// The report objects of a display window, comments and lines, drawn from
// their nodes into a rectangle that the caller places: the views at the
// object's own layout, the zoom window at its enlarged place. Record fields:
// colour at 640, arrow bits at 644 (0x10 at the end, 0x20 at the start), a
// line's width and dash codes at 1024 and 1028, a comment's font face (64
// bytes) at 1024 and style bits at 1088 (1 bold, 2 italic); a comment's text
// is its node's name.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <string>

class CTreeData;
namespace platform { class DrawContext; }

// The comment's font at height and width (0: the face's own width); an empty
// face stays empty (the default family).
platform::Font CommentFont(const CTreeData& node, int height, int width);
// The comment's text on one line, centred in rc, transparent, in its colour,
// in the font selected now.
void DrawCommentText(platform::DrawContext& dc, const CTreeData& node, const platform::Rect& rc);
// Narrows, then lowers, font (selected in dc) until text fits whole in
// width pixels, its glyphs' overhang included; the font selected last.
void FitCommentFont(platform::DrawContext& dc, const std::string& text, platform::Font& font, int width);
// The comment as a window draws it in its box rc: its font as high as the
// box and a character's width for every (text bytes + 2)th of it, lowered
// and narrowed where the text would not fit whole inside the box.
void DrawComment(platform::DrawContext& dc, const CTreeData& node, const platform::Rect& rc);
// The line from start to end in its colour, style and arrowheads.
void DrawLineObject(platform::DrawContext& dc, const CTreeData& node, platform::Point start, platform::Point end,
                    double widthUnit, int arrowSize);
