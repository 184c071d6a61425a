#pragma once
// Value kinds shared by the spectrum graph's classes.

// How an axis maps values to pixels.
enum eScaleMode : int {
    SCALE_MODE_LINEAR = 1,
    SCALE_MODE_LOG = 2, // any value other than 1 is logarithmic
};

// Whether range values, grid labels or the peak marker are shown: 0 hides
// them; grid labels need a mode above 1.
enum eScaleShowMode : int {
    SCALE_SHOW_NONE = 0,
    SCALE_SHOW_RANGE = 1,
    SCALE_SHOW_ALL = 2,
};

// Where an axis range comes from: the wave (0), the specified values (1), or
// the wave's maximum within the specified X range (2 and above, Y only).
enum eScaleShowValueMode : int {
    SCALE_VALUE_AUTO = 0,
    SCALE_VALUE_SPECIFIED = 1,
    SCALE_VALUE_AUTO_IN_X_RANGE = 2,
};

// Text placement at a point; see CGraphics::DrawTextAlign.
enum eAlign : int {
    ALIGN_LEFT_TOP = 1,
    ALIGN_CENTER = 2,
    ALIGN_RIGHT = 3,
    ALIGN_LEFT_MIDDLE = 4,
    ALIGN_CENTER_MIDDLE = 5,
    ALIGN_RIGHT_MIDDLE = 6,
    ALIGN_BOTTOM = 7,
    ALIGN_BOTTOM_CENTER = 8,
    ALIGN_BOTTOM_RIGHT = 9,
};
