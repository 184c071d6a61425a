/*
 * Builds and runs the MDI main window: menu bar, two toolbars, message line, indicators, print
 * preview and stored placement. Create makes the parts and starts a timer last. Each tick then
 * refreshes the message line and calls ShowToolbarsFor, which fits the menu bar and the toolbars
 * to the active document's template, so a window switch needs no handler of its own here. SysData
 * supplies the message texts and calls back into the frame to show them, which is why the
 * destructor withdraws that callback. The active view is asked for its channel and display mode
 * through ShellViewInfo.
 */
#include "app/shell/MainFrame.h"

#include "app/shell/MDIClient.h"
#include "app/shell/MariginPreviewView.h"
#include "app/shell/MessageLine.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ShellIds.h"
#include "app/shell/PrintStrings.h"
#include "app/shell/ShellBitmaps.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/ToolbarPictures.h"
#include "app/shell/TrueColorToolBar.h"
#include "framework/Settings.h"
#include "platform/core/Profile.h"
#include "platform/core/Strings.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/View.h"

#include <QFontDatabase>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kMessageLineWidth = 245;
constexpr int kMessageLineHeight = 22;
constexpr const char* kWindowSection = "WINDOW";
// A stored window edge beyond this is a damaged entry, not a screen position.
constexpr int kMaxCoordinate = 32768;
// Serves both as the smallest stored window accepted and as the smallest screen area worth placing
// a window on.
constexpr int kMinWindowSize = 100;
// The band along a window's top edge that a user grabs to move it, and how
// much of it must show on a screen for the window to be within reach.
constexpr int kGrabBandHeight = 30;
constexpr int kMinGrabWidth = 100;

using platform::BTNS_BUTTON;
using platform::BTNS_DROPDOWN;
using platform::BTNS_SEP;

// One toolbar button as the tables below give it; a separator has command 0, no text and image -1.
struct ButtonDef {
    uint32_t command;
    uint32_t textId;
    // Index of the picture in the toolbar's strip, independent of the button's position: the first
    // project button shows picture 13.
    int image;
    uint32_t style;
};

// The order of the entries is the order of the buttons.
const ButtonDef kProjectButtons[] = {
    {358, IDS_TB_NEW_PROJECT, 13, BTNS_DROPDOWN}, {630, IDS_TB_OPEN_DATA, 14, BTNS_BUTTON},
    {631, IDS_TB_DATA_SAVE, 15, BTNS_BUTTON},     {0, 0, -1, BTNS_SEP},
    {635, IDS_TB_MONITOR, 17, BTNS_BUTTON},       {359, IDS_TB_WRITE_START, 0, BTNS_BUTTON},
    {360, IDS_TB_WRITE_STOP, 1, BTNS_BUTTON},     {361, IDS_TB_MANUAL_TRIGGER, 2, BTNS_BUTTON},
    {362, IDS_TB_MARK_FONT, 3, BTNS_BUTTON},      {363, IDS_TB_PAPER_SEND, 4, BTNS_BUTTON},
    {388, IDS_TB_LIST_FONT, 5, BTNS_BUTTON},      {368, IDS_TB_DATA_MEMORY, 7, BTNS_BUTTON},
    {367, IDS_TB_AMP_SETTING, 8, BTNS_BUTTON},    {369, IDS_TB_TRIGGER_SETTING, 10, BTNS_BUTTON},
    {370, IDS_TB_FILE_SEND, 11, BTNS_BUTTON},     {634, IDS_TB_NEW_WINDOW, 12, BTNS_DROPDOWN},
    {642, IDS_TB_CHANGE_CHANNEL, 19, BTNS_DROPDOWN}, {115, IDS_TB_DESIGN_MODE, 16, BTNS_BUTTON},
};

// No entry uses picture 17; SetWaveButtonImage puts it on a button at run time.
const ButtonDef kAnalysisButtons[] = {
    {358, IDS_TB_NEW_PROJECT, 0, BTNS_DROPDOWN},  {371, IDS_TB_OPEN_DATA, 1, BTNS_BUTTON},
    {372, IDS_TB_DATA_SAVE, 2, BTNS_BUTTON},      {373, IDS_TB_PRINT, 3, BTNS_BUTTON},
    {0, 0, -1, BTNS_SEP},                         {633, IDS_TB_NEW_WINDOW, 21, BTNS_DROPDOWN},
    {374, IDS_TB_WAVE_DATA, 4, BTNS_BUTTON},      {375, IDS_TB_OVERLAP, 5, BTNS_BUTTON},
    {376, IDS_TB_CURSOR, 6, BTNS_BUTTON},         {377, IDS_TB_MAX, 7, BTNS_BUTTON},
    {378, IDS_TB_MIN, 8, BTNS_BUTTON},            {379, IDS_TB_Y_VARIATION, 9, BTNS_BUTTON},
    {384, IDS_TB_TIME_DISPLAY, 10, BTNS_BUTTON},  {385, IDS_TB_CHANGE_CHANNEL, 11, BTNS_DROPDOWN},
    {380, IDS_TB_DATA_DISPLAY_SETTING, 12, BTNS_BUTTON}, {381, IDS_TB_FONT, 13, BTNS_BUTTON},
    {382, IDS_TB_LINE, 14, BTNS_BUTTON},          {115, IDS_TB_DESIGN_MODE, 16, BTNS_BUTTON},
};

// The first number is the nesting level: a level 0 entry heads the level 1 entries that follow it.
// Entries with neither command nor text part the groups.
const platform::MenuEntry kMainMenu[] = {
    {0, 0, nullptr, IDS_MENU_FILE},
    {1, ID_NEW_PROJECT, nullptr, IDS_MENU_NEW_PROJECT},
    {1, ID_OPEN_PROJECT, nullptr, IDS_MENU_OPEN_PROJECT},
    {1, ID_OPEN_DATA, nullptr, IDS_MENU_OPEN_DATA},
    {1, ID_SET_PROJECT, nullptr, IDS_MENU_SET_PROJECT},
    {1, 0, nullptr, 0},
    {1, ID_DATA_CONVERSION, nullptr, IDS_MENU_DATA_CONVERSION},
    {1, ID_ENVIRONMENT, nullptr, IDS_MENU_ENVIRONMENT},
    {1, ID_FILE_PRINT_SETUP, nullptr, IDS_MENU_PRINTER_SETUP},
    {1, ID_FILE_PRINT_PREVIEW, nullptr, IDS_MENU_PRINT_PREVIEW},
    {1, ID_FILE_PRINT, nullptr, IDS_MENU_PRINT},
    {1, 0, nullptr, 0},
    {1, ID_APP_EXIT, nullptr, IDS_MENU_EXIT},
    {0, 0, nullptr, IDS_MENU_VIEW},
    {1, ID_VIEW_TOOLBAR, nullptr, IDS_MENU_TOOLBAR},
    {0, 0, nullptr, IDS_MENU_WINDOW},
    {1, ID_CLOSE_ALL, nullptr, IDS_MENU_CLOSE_ALL},
    {0, 0, nullptr, IDS_MENU_HELP},
    {1, ID_APP_ABOUT, nullptr, IDS_MENU_ABOUT},
};

const platform::MenuEntry kProjectPopup[] = {
    {0, ID_NEW_PROJECT, nullptr, IDS_MENU_NEW_PROJECT},
    {0, ID_OPEN_PROJECT, nullptr, IDS_MENU_OPEN_NEW_PROJECT},
    {0, ID_FILE_SAVE, nullptr, IDS_MENU_SAVE_PROJECT},
    {0, ID_OPEN_DATA, nullptr, IDS_MENU_OPEN_DATA},
};

const platform::MenuEntry kNewWindowPopup[] = {
    {0, ID_NEW_YT, nullptr, IDS_MENU_YT},   {0, ID_NEW_DIGITAL, nullptr, IDS_MENU_DIGITAL},
    {0, ID_NEW_XY, nullptr, IDS_MENU_XY},   {0, ID_NEW_BAR, nullptr, IDS_MENU_BAR},
    {0, ID_NEW_FFT, nullptr, IDS_MENU_FFT},
};

bool IsAnalyseTemplate(uint32_t id)
{
    return std::find(std::begin(kAnalyseTemplateIds), std::end(kAnalyseTemplateIds), id) != std::end(kAnalyseTemplateIds);
}

// A placement stored on another screen set-up (a monitor since removed, a
// smaller display) can put the window where no one reaches it. One whose top
// band shows on a screen stays where the user left it; any other is moved
// wholly onto the screen it overlaps most (the primary one when it overlaps
// none), shrunk to that screen when it is larger.
QRect PlaceOnScreens(const QRect& wanted, const QList<QScreen*>& screens, const QScreen* primary)
{
    // A window lower than the band is judged by its whole height.
    const QRect band(wanted.left(), wanted.top(), wanted.width(), std::min(kGrabBandHeight, wanted.height()));
    for (const QScreen* screen : screens) {
        const QRect seen = band & screen->availableGeometry();
        // The band's full height and at least 100 pixels of its width must lie on one single
        // screen. On a 1920 wide screen starting at 0, a wide window with its left edge at 1800
        // shows 120 pixels and stays; at 1850 it shows 70 and is moved.
        if (seen.height() == band.height() && seen.width() >= std::min(kMinGrabWidth, band.width()))
            return wanted;
    }
    QRect target = primary ? primary->availableGeometry() : QRect();
    int64_t most = 0;
    for (const QScreen* screen : screens) {
        const QRect common = wanted & screen->availableGeometry();
        // Rectangles that do not meet give an empty intersection and so area 0. The product is
        // taken in 64 bits to keep it from overflowing int.
        const int64_t area = int64_t(common.width()) * common.height();
        // The strict comparison leaves the primary screen as target when nothing overlaps, and the
        // earlier screen when two overlap equally.
        if (area > most) {
            most = area;
            target = screen->availableGeometry();
        }
    }
    // Also true when there is no primary screen and no overlap, as the target is then empty; the
    // wanted place is kept for lack of a better one.
    if (target.width() < kMinWindowSize || target.height() < kMinWindowSize)
        return wanted;
    // The size must be cut before the moves: std::clamp needs its upper bound not below its lower
    // one. A 2500 wide window on a 1920 wide target becomes 1920 wide, and its left edge can then
    // only be the target's.
    QRect placed(wanted.topLeft(), wanted.size().boundedTo(target.size()));
    placed.moveLeft(std::clamp(placed.left(), target.left(), target.left() + target.width() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), target.top(), target.top() + target.height() - placed.height()));
    return placed;
}

platform::ImageList MakeImages(ToolbarStrip strip)
{
    platform::ImageList images;
    images.Create(kToolbarImageWidth, kToolbarImageHeight, kToolbarImageMask);
    const platform::Bitmap pictures = DrawToolbarStrip(strip);
    // Without a drawn strip the list is returned with its image size set but no pictures.
    if (!pictures.IsNull())
        images.Add(pictures);
    return images;
}

// Turns a button table into a toolbar with pictures and tips. The caller owns the result; Create
// hands it to the frame and keeps only a plain pointer.
std::unique_ptr<platform::ToolBar> MakeToolBar(uint32_t id, ToolbarStrip strip, uint32_t bitmapId,
                                               const ButtonDef* defs, size_t count)
{
    auto bar = std::make_unique<CTrueColorToolBar>(id);
    bar->SetImages(MakeImages(strip));
    std::vector<platform::ToolButton> buttons;
    for (size_t i = 0; i < count; ++i) {
        platform::ToolButton b;
        b.command = defs[i].command;
        b.image = defs[i].image;
        b.style = defs[i].style;
        // Separators have text number 0 and get no tip.
        if (defs[i].textId) {
            std::string tip = ShellString(defs[i].textId);
            // Only the part before the first line break becomes the tip; find returns npos when
            // there is none, and substr then keeps the whole text.
            tip = tip.substr(0, tip.find('\n'));
            b.tip = tip;
        }
        buttons.push_back(b);
    }
    bar->SetButtons(buttons);
    bar->LoadTrueColorToolBar(kToolbarImageWidth, bitmapId, bitmapId);
    return bar;
}

} // namespace

// State the header need not show. The timer and the message toolbar are children of the Qt window,
// which deletes them; the preview is owned here.
struct CMainFrame::Impl {
    QTimer* timer = nullptr;
    QToolBar* messageBar = nullptr;
    QRect normal; // the last normal placement, for a window that was never shown normal
    CMDIClient mdiClient;
    std::unique_ptr<CMariginPreviewView> preview;
};

CMainFrame::CMainFrame() : d(std::make_unique<Impl>())
{
    // The recording target of a new acquisition window is the PC.
    SysData().m_nRecordTarget = 2;
    if (QWidget* w = Widget())
        w->setObjectName(kClassName);
}

CMainFrame::~CMainFrame()
{
    // The tick uses the message line, so it is stopped before that line is destroyed.
    KillTimer();
    ClosePrintPreview();
    // The painter holds this frame's pointer and must not be called once the frame is gone.
    if (m_messageLine)
        SysData().SetMessagePainter({});
    // The message line's widget lives in the frame's toolbar: take it out
    // before the window goes so that each is destroyed once.
    if (m_messageLine && m_messageLine->Widget())
        m_messageLine->Widget()->setParent(nullptr);
    m_messageLine.reset();
}

// Returns false at the first part that cannot be made and leaves the earlier parts in place; the
// destructor copes with such a half-built frame through its null checks.
bool CMainFrame::Create()
{
    auto* window = qobject_cast<QMainWindow*>(Widget());
    if (!window)
        return false;
    // The texts are registered before the title, the menus and the button tips are looked up.
    RegisterShellStrings();
    RegisterPrintStrings();
    SetAppTitle(ShellString(IDS_APP_TITLE));
    m_mainMenu = platform::Menu::FromTable(kMainMenu, std::size(kMainMenu), kShellModule);
    // The Window menu (the one with "Close all") lists the open windows.
    SetWindowListAnchor(ID_CLOSE_ALL);
    SetMenu(m_mainMenu);

    auto dropDown = [this](uint32_t command, platform::Rect rc) { OnToolbarDropDown(command, rc); };
    m_projectBar = &AddToolBar(
        MakeToolBar(IDW_PROJECT_TOOLBAR, ToolbarStrip::Project, IDB_PROJECT_TOOLBAR, kProjectButtons, std::size(kProjectButtons)));
    m_analysisBar = &AddToolBar(
        MakeToolBar(IDW_ANALYSIS_TOOLBAR, ToolbarStrip::Analysis, IDB_ANALYSIS_TOOLBAR, kAnalysisButtons, std::size(kAnalysisButtons)));
    for (platform::ToolBar* bar : {m_projectBar, m_analysisBar}) {
        if (!bar->Widget())
            return false;
        bar->SetDropDownSink(dropDown);
        // Both bars start hidden; ShowToolbarsFor shows the one that fits once a window is active.
        bar->Show(false);
    }

    d->messageBar = new QToolBar(window);
    d->messageBar->setObjectName("MessageToolBar");
    d->messageBar->setMovable(true);
    m_messageLine = std::make_unique<MessageLine>();
    QWidget* line = m_messageLine->Widget();
    if (!line)
        return false;
    line->setFixedSize(kMessageLineWidth, kMessageLineHeight);
    m_messageLine->SetBaseWidth(kMessageLineWidth);
    // The toolbar becomes the Qt parent of a widget that the MessageLine object also manages,
    // hence the detaching in the destructor.
    d->messageBar->addWidget(line);
    window->addToolBar(d->messageBar);

    SetMessageText(ShellString(IDS_STATUS_READY));
    platform::RegisterUiStrings();
    const std::pair<uint32_t, platform::LockKey> indicators[] = {
        {platform::IDS_UI_INDICATOR_KANA, platform::LockKey::Kana},
        {platform::IDS_UI_INDICATOR_CAPS, platform::LockKey::Caps},
        {platform::IDS_UI_INDICATOR_NUM, platform::LockKey::Num},
        {platform::IDS_UI_INDICATOR_SCRL, platform::LockKey::Scroll},
    };
    // A negative result means the pane could not be added.
    for (const auto& [textId, key] : indicators)
        if (AddIndicatorPane(platform::LoadString(platform::kUiModule, textId), key) < 0)
            return false;
    // Lets SysData have a new message shown at once instead of at the next tick.
    SysData().SetMessagePainter([this] { RefreshMessageLine(); });
    SysData().SetLastErrorText("", kMessageNoticeBack);

    d->mdiClient.Subclass(*this);
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    // Both print commands are greyed while no view is active.
    for (uint32_t id : {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT})
        OnUpdate(id, [this](platform::CommandUi& ui) { ui.Enable(GetActiveView() != nullptr); });

    OnCommand(ID_VIEW_TOOLBAR, [this] { OnToggleToolBar(); });
    // One menu entry stands for two flags; the check mark follows the flag of the kind of window
    // that is active.
    OnUpdate(ID_VIEW_TOOLBAR, [this](platform::CommandUi& ui) {
        ui.SetCheck(IsAnalyseActive() ? m_bShowAnalysisBar : m_bShowProjectBar);
    });

    OnUpdate(ID_WAVES_DISPLAY, [this](platform::CommandUi& ui) { OnUpdateDisplayMode(ui, true); });
    OnUpdate(ID_DATA_DISPLAY, [this](platform::CommandUi& ui) { OnUpdateDisplayMode(ui, false); });

    // Started only after everything the tick touches exists. The window is also the context of the
    // connection, so no tick arrives after it is destroyed.
    d->timer = new QTimer(window);
    d->timer->setInterval(kTimerPeriodMs);
    QObject::connect(d->timer, &QTimer::timeout, window, [this] {
        RefreshMessageLine();
        ShowToolbarsFor(ActiveTemplateId());
    });
    d->timer->start();
    return true;
}

// Also false when Create did not get as far as making the timer.
bool CMainFrame::IsTimerRunning() const
{
    return d->timer && d->timer->isActive();
}

void CMainFrame::KillTimer()
{
    // Only stops the timer; the object stays with the window, so calling this again from the
    // destructor after OnClose does no harm.
    if (d->timer)
        d->timer->stop();
}

// Works out default edges, lets the INI override them one by one, checks the result as a whole,
// brings it within reach of a screen and only then shows the window.
void CMainFrame::RestorePlacement()
{
    QWidget* w = Widget();
    if (!w)
        return;
    QRect current = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    // Before it was ever shown the window has Qt's small default size; a
    // first start gets most of the screen as its normal placement instead.
    if (!w->isVisible()) {
        if (const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            // Leaves a twentieth free on each side: a 1920x1080 area gives margins of 96 and 54
            // and a window of 1728x972. A screen area under the minimum size keeps the window's
            // own geometry.
            if (avail.width() >= kMinWindowSize && avail.height() >= kMinWindowSize)
                current = avail.adjusted(avail.width() / 20, avail.height() / 20, -avail.width() / 20,
                                         -avail.height() / 20);
        }
    }
    const std::string ini = GetIniFileName();
    // A missing key yields the matching edge of the current geometry.
    auto read = [&](const char* key, int def) { return platform::ProfileGetInt(kWindowSection, key, def, ini); };
    int left = read("LEFT", current.left());
    int top = read("TOP", current.top());
    // The right and bottom edges are stored as left plus width and top plus height, one more than
    // QRect::right() and bottom() return. Left 100 with width 800 is stored as 900, and the
    // subtraction below gives 800 again.
    int right = read("RIGHT", current.left() + current.width());
    int bottom = read("BOTTOM", current.top() + current.height());
    // Without a stored value the window starts maximized.
    const int zoomed = read("ZOOMED", 1);
    // Edges from a damaged or foreign INI must not make an unusable window.
    const bool sane = std::abs(left) <= kMaxCoordinate && std::abs(top) <= kMaxCoordinate
        && std::abs(right) <= kMaxCoordinate && std::abs(bottom) <= kMaxCoordinate
        && right - left >= kMinWindowSize && bottom - top >= kMinWindowSize;
    // All four edges are replaced together, so a bad one never mixes with stored ones. LEFT 500
    // with RIGHT 550 is only 50 wide, under the minimum of 100, and drops TOP and BOTTOM too.
    if (!sane) {
        left = current.left();
        top = current.top();
        right = current.left() + current.width();
        bottom = current.top() + current.height();
    }
    d->normal = PlaceOnScreens(QRect(left, top, right - left, bottom - top), QGuiApplication::screens(),
                               QGuiApplication::primaryScreen());
    // Set before the window is maximized, so that restoring it later returns to this rectangle.
    w->setGeometry(d->normal);
    if (zoomed)
        w->showMaximized();
    else
        w->showNormal();
}

// Stores the normal rectangle even for a maximized window, with the maximized state in a key of
// its own, so both survive a restart.
void CMainFrame::SavePlacement()
{
    QWidget* w = Widget();
    if (!w)
        return;
    const bool zoomed = w->isMaximized();
    QRect normal = zoomed ? w->normalGeometry() : w->geometry();
    // Falls back to the rectangle RestorePlacement set when Qt has no usable normal geometry, and
    // to the present geometry when there is none either.
    if (!normal.isValid() || normal.width() < kMinWindowSize)
        normal = d->normal.isValid() ? d->normal : w->geometry();
    const std::string ini = GetIniFileName();
    platform::ProfileWriteInt(kWindowSection, "TOP", normal.top(), ini);
    // Written as top plus height, to match how RestorePlacement reads it.
    platform::ProfileWriteInt(kWindowSection, "BOTTOM", normal.top() + normal.height(), ini);
    platform::ProfileWriteInt(kWindowSection, "LEFT", normal.left(), ini);
    platform::ProfileWriteInt(kWindowSection, "RIGHT", normal.left() + normal.width(), ini);
    platform::ProfileWriteInt(kWindowSection, "ZOOMED", zoomed ? 1 : 0, ini);
}

uint32_t CMainFrame::ActiveTemplateId() const
{
    platform::Document* doc = GetActiveDocument();
    // A document without a template counts as no window at all.
    if (!doc || !doc->GetDocTemplate())
        return IDR_MAINFRAME;
    return doc->GetDocTemplate()->GetResourceId();
}

int CMainFrame::IsAnalyseActive() const
{
    return IsAnalyseTemplate(ActiveTemplateId()) ? 1 : 0;
}

void CMainFrame::SetTemplateMenu(uint32_t templateId, platform::Menu menu)
{
    // Replaces any menu stored earlier for the same template.
    m_templateMenus[templateId] = std::move(menu);
    if (m_menuTemplate == templateId)
        m_menuTemplate = 0; // shown anew at the next switch
}

// Runs on every timer tick, so each step compares with the present state first and touches the
// menu or a toolbar only on a change; otherwise both would be rebuilt ten times a second.
void CMainFrame::ShowToolbarsFor(uint32_t templateId)
{
    // Templates without a menu of their own all map to 0, the main menu, so switching between two
    // such windows leaves the bar alone.
    const uint32_t menuTemplate = m_templateMenus.count(templateId) ? templateId : 0;
    if (menuTemplate != m_menuTemplate) {
        m_menuTemplate = menuTemplate;
        SetMenu(menuTemplate ? m_templateMenus[menuTemplate] : m_mainMenu);
    }
    if (!m_projectBar || !m_analysisBar)
        return;
    // Both stay false for a template that is neither the measuring one nor an analysis one, which
    // hides both bars.
    bool project = false;
    bool analysis = false;
    if (templateId == IDR_MEASURE) {
        project = m_bShowProjectBar != 0;
    } else if (IsAnalyseTemplate(templateId)) {
        auto* info = dynamic_cast<ShellViewInfo*>(GetActiveView());
        // A view that does not implement ShellViewInfo counts as showing waves.
        SetWaveButtonImage(info && !info->IsWavesDisplayOn());
        analysis = m_bShowAnalysisBar != 0;
    }
    if (m_projectBar->IsVisible() != project)
        m_projectBar->Show(project);
    if (m_analysisBar->IsVisible() != analysis)
        m_analysisBar->Show(analysis);
}

void CMainFrame::SetWaveButtonImage(bool wavesOff)
{
    if (!m_analysisBar)
        return;
    // The button is looked up by command, so its place in the table may change.
    const int index = m_analysisBar->CommandToIndex(ID_TB_WAVE_DATA);
    const platform::ToolButton* button = m_analysisBar->GetButton(index);
    const int image = wavesOff ? 4 : 17;
    // Skips the call when the picture is already right, the usual case as this runs on each tick
    // of an analysis window.
    if (button && button->image != image)
        m_analysisBar->SetButtonImage(index, image);
}

void CMainFrame::OnToggleToolBar()
{
    // Without an analysis window the project flag is flipped, even if no project toolbar is
    // showing at the time; the choice then takes effect when a measuring window becomes active.
    if (IsAnalyseActive())
        m_bShowAnalysisBar = !m_bShowAnalysisBar;
    else
        m_bShowProjectBar = !m_bShowProjectBar;
    // Applies the new flag now rather than at the next tick.
    ShowToolbarsFor(ActiveTemplateId());
}

void CMainFrame::OnUpdateDisplayMode(platform::CommandUi& ui, bool waves) const
{
    // Only an analysis window has the two modes; the active one is checked.
    auto* info = IsAnalyseActive() ? dynamic_cast<ShellViewInfo*>(GetActiveView()) : nullptr;
    ui.Enable(info != nullptr);
    // With the waves display on, the entry called with waves true is checked and the one called
    // with false is not; without an analysis view both are disabled and unchecked.
    ui.SetCheck(info && info->IsWavesDisplayOn() == waves ? 1 : 0);
}

void CMainFrame::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Data display sends a non-zero parameter, waves display zeros; either
    // parameter is taken, so a sender that sets only wParam is understood.
    if (msg == WM_WAVE_BUTTON_PICTURE)
        SetWaveButtonImage(wParam != 0 || lParam != 0);
}

// Reached from the timer and from the SysData painter. The clock texts are renewed before a
// message is taken, so a text taken here is not behind the clock.
void CMainFrame::RefreshMessageLine()
{
    SysData().UpdateClockTexts();
    std::string text;
    COLORREF back = 0;
    // When there is nothing to take, the line keeps what it shows.
    if (m_messageLine && SysData().TakeMessage(text, back))
        m_messageLine->ShowMessage(text, back);
}

void CMainFrame::OnToolbarDropDown(uint32_t command, platform::Rect buttonScreen)
{
    // One pixel below the button, aligned with its left edge.
    const platform::Point at{buttonScreen.left, buttonScreen.bottom + 1};
    if (command == ID_TB_NEW_PROJECT) {
        platform::Menu menu = platform::Menu::FromTable(kProjectPopup, std::size(kProjectPopup), kShellModule);
        TrackPopupMenu(menu, at);
        return;
    }
    // The two toolbars use different command numbers for the same menu.
    if (command == ID_TB_NEW_WINDOW_ANALYSE || command == ID_TB_NEW_WINDOW_PROJECT) {
        platform::Menu menu = platform::Menu::FromTable(kNewWindowPopup, std::size(kNewWindowPopup), kShellModule);
        TrackPopupMenu(menu, at);
        return;
    }
    if (command != ID_TB_CHANNEL_ANALYSE && command != ID_TB_CHANNEL_PROJECT)
        return;
    // The channel list does not open in design mode.
    if (SysData().IsDesignMode())
        return;
    auto* info = dynamic_cast<ShellViewInfo*>(GetActiveView());
    // A view without ShellViewInfo gives -1, just like a view without a current channel, and no
    // menu opens.
    const int current = info ? info->GetCurrentChannel() : -1;
    if (current < 0)
        return;
    const CPlatformApp* app = GetPlatformApp();
    // Only the project toolbar's button with device code 401 gets the long list; the analysis
    // button always lists 32 channels.
    const bool wide = command == ID_TB_CHANNEL_PROJECT && app && app->GetCurrentDeviceCode() == 401;
    const int count = wide ? 300 : 32;
    platform::Menu channels;
    for (int i = 0; i < count; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, wide ? "CH%03d" : "CH%02d", i + 1);
        // Labels count from 1 but commands from 0: i = 0 is "CH01", or "CH001" in the long list,
        // with command ID_CHANNEL_FIRST, and i = 299 is "CH300" with ID_CHANNEL_FIRST + 299. The
        // command range must therefore leave room for 300 numbers.
        channels.AppendMenu(platform::MF_STRING | (i == current ? platform::MF_CHECKED : 0), ID_CHANNEL_FIRST + i,
                            text);
    }
    TrackPopupMenu(channels, at);
}

void CMainFrame::OnFilePrintPreview() { OnFilePrintPreview(GetActiveView(), {}); }

void CMainFrame::ClosePrintPreview()
{
    // Withdrawn first, so that the frame does not route commands to a deleted preview. Calling
    // this with no preview open is harmless.
    SetFrontTarget(nullptr);
    d->preview.reset();
}

void CMainFrame::OnFilePrintPreview(platform::View* view, std::function<void()> closed)
{
    CPlatformApp* app = GetPlatformApp();
    if (!view || !app)
        return;
    d->preview = std::make_unique<CMariginPreviewView>(*view, app->GetPrinterSetup());
    // The callback keeps a plain pointer into the view, so the preview has to be closed before the
    // view is destroyed.
    if (auto* info = dynamic_cast<ShellViewInfo*>(view))
        d->preview->SetDecimalPointDialog([info] { return info->RunDecimalPointDialog(); });
    // While it shows, the preview takes the commands it knows before the view.
    SetFrontTarget(d->preview.get());
    // Closing destroys the preview and the handler stored in it. Using closed afterwards works
    // because CMariginPreviewView::Close runs a queued copy of this handler, not the stored one.
    d->preview->SetCloseHandler([this, closed = std::move(closed)] {
        ClosePrintPreview();
        if (closed)
            closed();
    });
    platform::Document* doc = GetActiveDocument();
    // The document's title and " - " come first when a document is active; otherwise the preview
    // title stands alone.
    const std::string title = (doc ? doc->GetTitle() + " - " : std::string()) + PrintString(IDS_PREVIEW_TITLE);
    d->preview->Show(Widget(), title);
}

void CMainFrame::OnFilePrint()
{
    platform::View* view = GetActiveView();
    CPlatformApp* app = GetPlatformApp();
    // Prints without opening a preview, by the same static routine the preview's Print button
    // uses.
    if (view && app)
        CMariginPreviewView::PrintWindow(*view, app->GetPrinterSetup());
}

CMariginPreviewView* CMainFrame::GetPrintPreview() const { return d->preview.get(); }

void CMainFrame::RedrawAll()
{
    if (QWidget* w = Widget()) {
        // update() only queues a paint, so the drawing happens once the event loop runs;
        // findChildren reaches nested widgets as well as direct children.
        w->update();
        for (QWidget* child : w->findChildren<QWidget*>())
            child->update();
    }
}

std::vector<ScreenFont> CMainFrame::ScreenFonts() const
{
    std::vector<ScreenFont> fonts;
    for (const QString& family : QFontDatabase::families()) {
        // The list stops at kMaxFonts entries; families beyond that are left out.
        if (fonts.size() >= size_t(GLBL_SYSDATA::kMaxFonts))
            break;
        ScreenFont f;
        f.faceName = family.toStdString();
        f.fullName = f.faceName;
        const QStringList styles = QFontDatabase::styles(family);
        // The first style the database lists stands for the family; a family without styles gets
        // an empty name.
        f.styleName = styles.isEmpty() ? std::string() : styles.front().toStdString();
        fonts.push_back(std::move(f));
    }
    return fonts;
}

// The order matters: a running recording refuses before the base class is asked, and the timer
// stops and the placement is stored only once the close is certain to be accepted.
bool CMainFrame::OnClose()
{
    if (SysData().RefuseWhileRecording())
        return false;
    if (!platform::MdiFrame::OnClose())
        return false;
    KillTimer();
    SavePlacement();
    return true;
}

void CMainFrame::PaintNow()
{
    QWidget* w = Widget();
    if (!w)
        return;
    // Only what is due to be drawn: no input of the user's runs before the
    // program is whole.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Unlike update(), repaint() draws before it returns.
    w->repaint();
}
