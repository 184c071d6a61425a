#pragma once
// The picture of a window's layout that the sheet container previews: the
// active view of the main window drawn now, kept by the global settings.

namespace platform {
class MdiFrame;
}

// The main window's active view draws itself into the preview picture; an
// empty picture when there is no view.
void RefreshLayoutPreview(platform::MdiFrame* main);
