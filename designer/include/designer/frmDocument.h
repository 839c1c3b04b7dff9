#pragma once
// One script document: a scrollable canvas on which every module of the
// script is a box (title, type icon, description) at its stored position and
// every path an arrow between boxes. The handlers of the box controls and of
// the canvas are public, so that tests press, drag and choose popup items as
// a user does.
#include <designer/PathRouting.h>

#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;

namespace designer {

class frmMain;
class frmDocument;

// The picture of a module type (by its icon index), as the boxes and the
// palette show it.
QIcon TypeIcon(std::int16_t index, const std::string& type);

// One module box: the panel with its title field, icon button and
// description field.
class ModuleBox : public QFrame {
    Q_OBJECT
public:
    ModuleBox(frmDocument* doc, std::int16_t index, QWidget* canvas);

    std::int16_t index;
    std::int16_t moduleIdx = 0; // the panel's tag; 0 when it shows no module
    QLineEdit* DoBoxTitle;
    QToolButton* DoBoxInfo;
    QPlainTextEdit* DoBoxText;
    bool selectedFrame = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Taken here: the right press opened the module menu already.
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmDocument* doc_;
};

// The drawing surface: paints the arrows of the document and the rubber band.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(frmDocument* doc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Taken here: the right press opened the canvas menu already.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    frmDocument* doc_;
};

class frmDocument : public QWidget {
    Q_OBJECT
public:
    frmDocument(frmMain* main, int designWidth, int designHeight);

    frmMain* frmParentForm;
    std::int16_t iThisFrmD = 0;
    std::int16_t iAssociatedHvs = 0;
    std::int16_t iDoBoxIdxCurr = 0;
    std::int16_t iMousePointerImageIdx = 0;
    std::int16_t PopupModuleIdx = 0;
    bool BoxDragArmed = false;
    bool RubberBandActive = false;
    int RubberX1 = 0, RubberY1 = 0, RubberX2 = 0, RubberY2 = 0;
    // The drag: pick point inside the dragged box, last cursor position, moved.
    int DragPickX = 0, DragPickY = 0;
    QPoint DragCursor;
    bool DragMoved = false;

    QScrollArea* scroll;
    Canvas* ShowTop;
    std::map<std::int16_t, QPointer<ModuleBox>> DoBox; // box index -> box; 1 always exists
    QMenu* moduleMenu = nullptr;
    QMenu* canvasMenu = nullptr;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    ModuleBox* Box(std::int16_t i) const;

    // --- boxes ---------------------------------------------------------------
    // A box for the module (moduleIdx < 1: a new module of the current tool)
    // at (x, y); the box index, -1 when the module pool is full.
    std::int16_t AddModuleBox(double x, double y, std::int16_t moduleIdx);
    void ShowModuleInBox(std::int16_t box, std::int16_t moduleIdx);
    void SelectModuleBox(std::int16_t box);
    void SelectBox(std::int16_t box);
    void DeselectBox(std::int16_t box);
    void DeselectAllBoxes();
    void RemoveBox(std::int16_t box);
    // The module a box shows, 0 for none.
    std::int16_t ModuleOfBox(std::int16_t box) const;
    bool IsSelected(std::int16_t moduleIdx) const;
    void DrawScriptPaths();
    // Every arrow of the script: source box, destination box and route.
    struct Arrow {
        std::int16_t from = 0, to = 0;
        Route route;
    };
    std::vector<Arrow> Arrows() const;

    // --- mouse and keyboard handlers -------------------------------------------
    void DoBox_MouseDown(std::int16_t box, Qt::MouseButton button, QPoint pick, QPoint cursor);
    void DragStep(QPoint cursor);
    void HandleDragDrop(std::int16_t box, int pickX, int pickY, double x, double y);
    void ShowTop_MouseDown(Qt::MouseButton button, QPoint at);
    void ShowTop_MouseMove(QPoint at);
    void ShowTop_MouseUp();
    void DoBoxTitle_LostFocus(std::int16_t box);
    void DoBoxText_LostFocus(std::int16_t box);
    void DoBoxInfo_MouseDown(std::int16_t box, Qt::MouseButton button);
    void DoBoxInfo_Click(std::int16_t box);
    int FinishAnyPathCommands(std::int16_t box, Qt::MouseButtons buttons);
    void SetMousePointerForDoc(int pointer, int image);
    // A popup item by its key ("Properties", "StartModule", "on1", ...).
    void menu_RightClickPopup_Click(const std::string& key);

    // The keyboard's ways to the mouse commands: a module of the current
    // tool in the middle of the visible canvas, the selected boxes moved.
    std::int16_t AddModuleAtViewCentre();
    void MoveSelectedBoxes(int dx, int dy);
    // A key pressed with the focus anywhere on the canvas (b: the box whose
    // field has it, 0 for the canvas): Alt with an arrow key moves the
    // selected boxes (from a box, that box joins the selection); Esc ends a
    // waiting path command. False when the key is not one of these.
    bool CanvasKey(std::int16_t b, const QKeyEvent& key);

    // Commits the in-place edits of the title and description fields.
    void CommitEdits();
    // The closing steps; false when the user kept the document open.
    bool Form_Unload();
    bool Unloaded() const { return unloaded_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPopups();
    // The status bar while a path command waits (command 1..15), cleared
    // when one that waited ends (command 0).
    void ShowPathCommandStatus(int command, bool wasWaiting);
    bool InChain(std::int16_t moduleIdx) const;
    bool unloaded_ = false;
};

} // namespace designer
