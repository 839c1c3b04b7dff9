// One script document: the canvas, its boxes and arrows, and their handlers.
#include <designer/frmDocument.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <hvcommon/Prompts.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "DesignerText.h"

namespace designer {

namespace {

constexpr int kTemplateLeft = 16;
constexpr int kTemplateTop = 16;
// The module menu's path items, by path command 1 to 15.
const char* const kPathCommandKeys[15] = {"on1", "on2", "on3",    "on4",    "on5",       "on6",    "on7",      "on8",
                                          "on9", "on0", "onStar", "onHash", "onSuccess", "onFail", "onTimeout"};

} // namespace

// The picture of a module type: a coloured tile with the type's label.
QIcon TypeIcon(std::int16_t index, const std::string& type) {
    static const QColor colours[16] = {{0, 102, 204}, {204, 0, 0},   {0, 153, 76},  {153, 102, 0},
                                       {102, 0, 153}, {0, 153, 153}, {204, 102, 0}, {51, 102, 153},
                                       {153, 0, 102}, {0, 102, 51},  {102, 51, 0},  {96, 96, 96},
                                       {0, 76, 153},  {153, 153, 0}, {76, 0, 76},   {0, 128, 128}};
    QPixmap pix(40, 16);
    pix.fill(colours[index & 15]);
    QPainter p(&pix);
    p.setPen(Qt::white);
    p.drawText(pix.rect(), Qt::AlignCenter, Q(ModuleTypeLabel(type)));
    return QIcon(pix);
}

namespace {

// The pointer of a waiting path command: the trigger on a small tile.
QCursor PathCursor(int command) {
    static const char* labels[16] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "*", "#", "OK", "F", "T"};
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 200));
    p.drawRect(6, 6, 17, 17);
    p.drawLine(0, 0, 6, 6);
    p.drawText(QRect(6, 6, 17, 17), Qt::AlignCenter, labels[command & 15]);
    return QCursor(pix, 0, 0);
}

} // namespace

// --- ModuleBox ------------------------------------------------------------------

ModuleBox::ModuleBox(frmDocument* doc, std::int16_t i, QWidget* canvas) : QFrame(canvas), index(i), doc_(doc) {
    setGeometry(kTemplateLeft, kTemplateTop, 155, 69);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    DoBoxTitle = new QLineEdit(this);
    DoBoxTitle->setGeometry(4, 5, 97, 17);
    DoBoxTitle->setAccessibleName("Module title");
    DoBoxTitle->setFrame(false);
    DoBoxInfo = new QToolButton(this);
    DoBoxInfo->setGeometry(105, 2, 48, 21);
    DoBoxInfo->setToolTip("Module properties");
    DoBoxInfo->setAccessibleName("Module properties");
    DoBoxInfo->setIconSize(QSize(40, 16));
    DoBoxInfo->setFocusPolicy(Qt::StrongFocus);
    DoBoxText = new QPlainTextEdit(this);
    DoBoxText->setGeometry(0, 24, 154, 45);
    DoBoxText->setAccessibleName("Module description");
    DoBoxText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DoBoxText->setTabChangesFocus(true);
    DoBoxTitle->installEventFilter(this);
    DoBoxText->installEventFilter(this);
    DoBoxText->viewport()->installEventFilter(this); // its presses arrive there
    DoBoxInfo->installEventFilter(this);
    connect(DoBoxInfo, &QToolButton::clicked, this, [this] { doc_->DoBoxInfo_Click(index); });
    connect(DoBoxTitle, &QLineEdit::editingFinished, this, [this] { doc_->DoBoxTitle_LostFocus(index); });
    // The box is named by the title it shows, whoever sets it: a newly
    // placed module, a file read in, a rename in the box or in its dialog.
    connect(DoBoxTitle, &QLineEdit::textChanged, this, [this](const QString& title) { setAccessibleName(title); });
}

void ModuleBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const int w = width() - 1, h = height() - 1;
    const bool selected = moduleIdx > 0 && doc_->IsSelected(moduleIdx);
    p.setPen(QPen(Qt::black, selected ? 4 : 2));
    p.drawLine(0, 0, 0, h);
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, h, w, h);
    p.drawLine(w, 0, w, h);
    if (selected) p.drawLine(0, DoBoxText->y() + 1, w, DoBoxText->y() + 1);
}

void ModuleBox::mousePressEvent(QMouseEvent* event) {
    doc_->DoBox_MouseDown(index, event->button(), event->pos(), event->globalPosition().toPoint());
}

void ModuleBox::mouseMoveEvent(QMouseEvent* event) {
    if (doc_->BoxDragArmed) doc_->DragStep(event->globalPosition().toPoint());
}

void ModuleBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!doc_->BoxDragArmed) return;
    const QPoint at = mapTo(doc_->ShowTop, event->pos());
    const bool moved = doc_->DragMoved;
    doc_->HandleDragDrop(index, doc_->DragPickX, doc_->DragPickY, at.x(), at.y());
    if (!moved) doc_->SelectModuleBox(index);
}

void ModuleBox::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

bool ModuleBox::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // One right-click is one menu, the module's: the title and description
    // fields show no menu of their own (their press opened the module menu;
    // Shift+F10 and the menu key open it from the keyboard).
    if (type == QEvent::ContextMenu &&
        (watched == DoBoxTitle || watched == DoBoxText || watched == DoBoxText->viewport()))
        return true;
    if (type == QEvent::KeyPress && (watched == DoBoxTitle || watched == DoBoxText || watched == DoBoxInfo) &&
        doc_->CanvasKey(index, *static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == DoBoxTitle) {
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            doc_->DoBox_MouseDown(index, me->button(), DoBoxTitle->pos() + me->pos(), me->globalPosition().toPoint());
        } else if (type == QEvent::MouseMove && doc_->BoxDragArmed) {
            doc_->DragStep(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        } else if (type == QEvent::MouseButtonRelease && doc_->BoxDragArmed) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint at = DoBoxTitle->mapTo(doc_->ShowTop, me->pos());
            const bool moved = doc_->DragMoved;
            doc_->HandleDragDrop(index, doc_->DragPickX, doc_->DragPickY, at.x(), at.y());
            if (!moved) doc_->SelectModuleBox(index);
        } else if (type == QEvent::FocusOut) {
            doc_->DoBoxTitle_LostFocus(index);
        } else if (type == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Enter on a box's title completes a waiting path command there,
            // as a press on the box does.
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && doc_->iMousePointerImageIdx > 0) {
                doc_->FinishAnyPathCommands(index, Qt::LeftButton);
                return true;
            }
        }
    } else if (watched == DoBoxText->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            doc_->FinishAnyPathCommands(index, me->buttons());
            doc_->SelectModuleBox(index);
            if (me->button() == Qt::RightButton && moduleIdx > 0) {
                doc_->iDoBoxIdxCurr = index;
                doc_->moduleMenu->popup(me->globalPosition().toPoint());
                return true;
            }
        }
    } else if (watched == DoBoxText) {
        if (type == QEvent::FocusIn) {
            if (doc_->iAssociatedHvs > 0 && doc_->frmParentForm->store.Hvs(doc_->iAssociatedHvs).iClosing != 1)
                doc_->SelectModuleBox(index);
        } else if (type == QEvent::FocusOut) {
            doc_->DoBoxText_LostFocus(index);
        }
    } else if (watched == DoBoxInfo) {
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            doc_->DoBoxInfo_MouseDown(index, me->button());
            if (me->button() == Qt::RightButton) {
                doc_->moduleMenu->popup(me->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

// --- Canvas ---------------------------------------------------------------------

Canvas::Canvas(frmDocument* doc) : QWidget(doc), doc_(doc) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAccessibleName("Script diagram");
    setFocusPolicy(Qt::StrongFocus);
}

void Canvas::paintEvent(QPaintEvent*) {
    if (doc_->BoxDragArmed) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(221, 221, 221));
    for (const frmDocument::Arrow& a : doc_->Arrows()) {
        QPoint pen;
        for (const DrawStep& s : a.route.steps) {
            switch (s.kind) {
            case DrawStep::Kind::MoveTo: pen = {s.at.x, s.at.y}; break;
            case DrawStep::Kind::LineTo:
                p.drawLine(pen, QPoint(s.at.x, s.at.y));
                pen = {s.at.x, s.at.y};
                break;
            case DrawStep::Kind::Pixel: p.drawPoint(s.at.x, s.at.y); break;
            case DrawStep::Kind::Head: {
                QPolygon poly;
                for (const Point& c : s.polygon) poly << QPoint(c.x, c.y);
                p.drawPolygon(poly);
                pen = {s.at.x, s.at.y};
                break;
            }
            }
        }
    }
    if (doc_->RubberBandActive) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(QRect(QPoint(doc_->RubberX1, doc_->RubberY1), QPoint(doc_->RubberX2, doc_->RubberY2)).normalized());
    }
}

void Canvas::mousePressEvent(QMouseEvent* event) { doc_->ShowTop_MouseDown(event->button(), event->pos()); }
void Canvas::mouseMoveEvent(QMouseEvent* event) { doc_->ShowTop_MouseMove(event->pos()); }
void Canvas::mouseReleaseEvent(QMouseEvent*) { doc_->ShowTop_MouseUp(); }
void Canvas::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// --- frmDocument -------------------------------------------------------------------

frmDocument::frmDocument(frmMain* main, int designWidth, int designHeight) : frmParentForm(main) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    scroll = new QScrollArea(this);
    ShowTop = new Canvas(this);
    ShowTop->resize(designWidth, designHeight);
    scroll->setWidget(ShowTop);
    scroll->setWidgetResizable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    DoBox[1] = new ModuleBox(this, 1, ShowTop);
    ShowTop->installEventFilter(this);
    BuildPopups();
    // The module menu from the keyboard: Shift+F10 or the menu key on a box.
    auto* menuKey = new QAction(this);
    menuKey->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QAction::triggered, this, [this] {
        ModuleBox* b = Box(iDoBoxIdxCurr);
        if (b && b->moduleIdx > 0)
            moduleMenu->popup(b->mapToGlobal(QPoint(0, b->height())));
        else
            canvasMenu->popup(scroll->mapToGlobal(QPoint(0, 0)));
    });
    addAction(menuKey);
}

void frmDocument::BuildPopups() {
    moduleMenu = new QMenu("&Module", this);
    auto item = [this](QMenu* menu, const char* key, const char* caption) {
        QAction* a = menu->addAction(caption);
        a->setData(QString(key));
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, key] { menu_RightClickPopup_Click(key); });
    };
    item(moduleMenu, "Properties", "Properties");
    item(moduleMenu, "StartModule", "Make Start Module");
    moduleMenu->addSeparator();
    QMenu* height = moduleMenu->addMenu("Module Height");
    height->menuAction()->setObjectName("keyModHeight");
    item(height, "HeightShort", "Short");
    item(height, "HeightLong", "Long");
    moduleMenu->addSeparator();
    item(moduleMenu, "Delete", "Delete");
    moduleMenu->addSeparator();
    static const char* onCaptions[] = {"On 1 goto...", "On 2 goto...", "On 3 goto...", "On 4 goto...", "On 5 goto...",
                                       "On 6 goto...", "On 7 goto...", "On 8 goto...", "On 9 goto..."};
    for (int i = 0; i < 9; ++i) item(moduleMenu, kPathCommandKeys[i], onCaptions[i]);
    item(moduleMenu, "on0", "On 0 goto...");
    item(moduleMenu, "onStar", "On * goto...");
    item(moduleMenu, "onHash", "On # goto...");
    item(moduleMenu, "onSuccess", "On Success goto...");
    item(moduleMenu, "onFail", "On Fail goto...");
    item(moduleMenu, "onTimeout", "On Timeout goto...");

    canvasMenu = new QMenu("&Script", this);
    item(canvasMenu, "ScriptProperties", "Script Properties");
    canvasMenu->addSeparator();
    item(canvasMenu, "ScriptSave", "Save Script");
}

std::string frmDocument::Caption() const { return S(windowTitle()); }
void frmDocument::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

ModuleBox* frmDocument::Box(std::int16_t i) const {
    const auto it = DoBox.find(i);
    return it == DoBox.end() ? nullptr : it->second.data();
}

std::int16_t frmDocument::ModuleOfBox(std::int16_t i) const {
    const ModuleBox* b = Box(i);
    return b ? b->moduleIdx : std::int16_t{0};
}

bool frmDocument::IsSelected(std::int16_t m) const { return frmParentForm->store.Hvm(m).iBoxDrawState == 4; }

bool frmDocument::InChain(std::int16_t moduleIdx) const {
    if (moduleIdx <= 0 || iAssociatedHvs <= 0) return false;
    const auto& store = frmParentForm->store;
    int guard = 0;
    for (std::int16_t m = store.Hvs(iAssociatedHvs).iFirstHvm; m > 0 && guard < 30000; ++guard) {
        if (m == moduleIdx) return true;
        if (store.Hvm(m).iNextHvm == m) break;
        m = store.Hvm(m).iNextHvm;
    }
    return false;
}

std::int16_t frmDocument::AddModuleBox(double x, double y, std::int16_t m) {
    auto& store = frmParentForm->store;
    std::int16_t i = 1;
    while (Box(i)) ++i;
    const std::int16_t s = iAssociatedHvs;
    if (m < 1) {
        m = store.MemStructHvm_Get();
        if (m < 0) {
            hvcommon::MsgBox("You have exceeded a limit of 30000 modules", hvcommon::vbExclamation,
                             frmParentForm->AppTitle);
            return -1;
        }
        hvcommon::HvsRecord& script = store.Hvs(s);
        if (script.iLastHvm > 0)
            store.Hvm(script.iLastHvm).iNextHvm = m;
        else
            script.iFirstHvm = m;
        script.iLastHvm = m;
        auto& mod = store.Hvm(m);
        mod.lPosX = RoundHalfEven(x);
        mod.lPosY = RoundHalfEven(y);
        mod.DispSize = static_cast<std::int16_t>(frmParentForm->lDoBoxHeightCurrent);
        mod.Txt = ModuleDefaultDescription(frmParentForm->CurrentToolName);
        mod.Title = frmParentForm->CurrentToolName + " " + std::to_string(m);
        mod.Type = frmParentForm->CurrentToolName;
        mod.iOwnerHvsIdx = s;
        ++script.iHvmCount;
    }
    auto& mod = store.Hvm(m);
    mod.iBoxIdx = i;
    auto* box = new ModuleBox(this, i, ShowTop);
    DoBox[i] = box;
    box->setGeometry(
        static_cast<int>(x), static_cast<int>(y), frmParentForm->BoxWidth,
        static_cast<int>(SnapBoxHeight(mod.DispSize, frmParentForm->BoxHeightShort, frmParentForm->BoxHeightLong)));
    box->moduleIdx = m;
    box->DoBoxText->setPlainText(Q(mod.Txt));
    box->DoBoxTitle->setText(Q(mod.Title));
    box->setAccessibleDescription(Q(mod.Type + " module"));
    box->DoBoxInfo->setIcon(
        TypeIcon(ModuleTypeIconIndex(frmParentForm->CurrentToolName), frmParentForm->CurrentToolName));
    box->show();
    SelectModuleBox(i);
    return i;
}

void frmDocument::ShowModuleInBox(std::int16_t b, std::int16_t m) {
    ModuleBox* box = Box(b);
    if (!box) return;
    auto& mod = frmParentForm->store.Hvm(m);
    box->DoBoxTitle->setText(Q(mod.Title));
    box->DoBoxInfo->setIcon(TypeIcon(ModuleTypeIconIndex(mod.Type), mod.Type));
    box->DoBoxInfo->setToolTip(Q(mod.Type + " properties"));
    box->setAccessibleDescription(Q(mod.Type + " module"));
    box->DoBoxText->setPlainText(Q(mod.Txt));
    box->moduleIdx = m;
    if (mod.DispSize < 1) mod.DispSize = static_cast<std::int16_t>(frmParentForm->lDoBoxHeightCurrent);
    box->setGeometry(
        mod.lPosX, mod.lPosY, frmParentForm->BoxWidth,
        static_cast<int>(SnapBoxHeight(mod.DispSize, frmParentForm->BoxHeightShort, frmParentForm->BoxHeightLong)));
    mod.iBoxIdx = b;
    box->show();
    box->update();
}

void frmDocument::SelectBox(std::int16_t b) {
    const std::int16_t m = ModuleOfBox(b);
    if (m <= 0) return;
    auto& mod = frmParentForm->store.Hvm(m);
    if (mod.iBoxDrawState == 4) return;
    mod.iBoxDrawState = 4;
    Box(b)->update();
}

void frmDocument::DeselectBox(std::int16_t b) {
    const std::int16_t m = ModuleOfBox(b);
    if (m <= 0) return;
    auto& mod = frmParentForm->store.Hvm(m);
    if (mod.iBoxDrawState == 2) return;
    mod.iBoxDrawState = 2;
    Box(b)->update();
}

void frmDocument::DeselectAllBoxes() {
    if (iAssociatedHvs <= 0) return;
    const auto& store = frmParentForm->store;
    int guard = 0;
    for (std::int16_t m = store.Hvs(iAssociatedHvs).iFirstHvm; m > 0 && guard < 30000; ++guard) {
        const std::int16_t b = store.Hvm(m).iBoxIdx;
        if (b > 0 && ModuleOfBox(b) == m) DeselectBox(b);
        if (store.Hvm(m).iNextHvm == m) break;
        m = store.Hvm(m).iNextHvm;
    }
}

void frmDocument::SelectModuleBox(std::int16_t b) {
    DeselectAllBoxes();
    iDoBoxIdxCurr = b;
    if (b > 0) SelectBox(b);
}

void frmDocument::RemoveBox(std::int16_t b) {
    ModuleBox* box = Box(b);
    if (!box) return;
    if (b == 1) {
        // The first box stays with the window, out of sight, and shows no module.
        box->move(-20000, box->y());
        box->moduleIdx = 0;
        return;
    }
    DoBox.erase(b);
    box->hide();
    box->deleteLater();
}

std::vector<frmDocument::Arrow> frmDocument::Arrows() const {
    std::vector<Arrow> out;
    if (iAssociatedHvs <= 0) return out;
    const auto& store = frmParentForm->store;
    const std::int16_t first = store.Hvs(iAssociatedHvs).iFirstHvm;
    auto next = [&](std::int16_t m) {
        const std::int16_t n = store.Hvm(m).iNextHvm;
        return n == m ? std::int16_t{0} : n;
    };
    int guard = 0;
    for (std::int16_t m = first; m > 0 && guard < 30000; m = next(m), ++guard) {
        for (const std::string& dest : PathDestinations(store.Hvm(m).PathBlock)) {
            int g2 = 0;
            for (std::int16_t t = first; t > 0 && g2 < 30000; t = next(t), ++g2) {
                if (store.Hvm(t).Title != dest) continue;
                const ModuleBox* a = Box(store.Hvm(m).iBoxIdx);
                const ModuleBox* b = Box(store.Hvm(t).iBoxIdx);
                if (a && b && a->moduleIdx == m && b->moduleIdx == t) {
                    const QRect ra = a->geometry(), rb = b->geometry();
                    Arrow arrow;
                    arrow.from = store.Hvm(m).iBoxIdx;
                    arrow.to = store.Hvm(t).iBoxIdx;
                    arrow.route = RoutePath({double(ra.x()), double(ra.y()), double(ra.width()), double(ra.height())},
                                            {double(rb.x()), double(rb.y()), double(rb.width()), double(rb.height())});
                    out.push_back(std::move(arrow));
                }
                break;
            }
        }
    }
    return out;
}

void frmDocument::DrawScriptPaths() { ShowTop->update(); }

void frmDocument::DoBox_MouseDown(std::int16_t b, Qt::MouseButton button, QPoint pick, QPoint cursor) {
    if (FinishAnyPathCommands(b, button) == 1) return;
    const std::int16_t m = ModuleOfBox(b);
    if (m <= 0) return;
    if (!IsSelected(m)) SelectModuleBox(b);
    if (button == Qt::LeftButton) {
        DragPickX = pick.x();
        DragPickY = pick.y();
        DragCursor = cursor;
        DragMoved = false;
        BoxDragArmed = true;
    } else if (button == Qt::RightButton) {
        iDoBoxIdxCurr = b;
        moduleMenu->popup(cursor);
    }
}

void frmDocument::DragStep(QPoint cursor) {
    if (cursor == DragCursor || iAssociatedHvs <= 0) return;
    const int dx = cursor.x() - DragCursor.x(), dy = cursor.y() - DragCursor.y();
    DragMoved = true;
    auto& store = frmParentForm->store;
    int guard = 0;
    for (std::int16_t m = store.Hvs(iAssociatedHvs).iFirstHvm; m > 0 && guard < 30000; ++guard) {
        auto& mod = store.Hvm(m);
        if (mod.iBoxDrawState == 4) {
            mod.lPosX = std::max(0, mod.lPosX + dx);
            mod.lPosY = std::max(0, mod.lPosY + dy);
            if (ModuleBox* box = Box(mod.iBoxIdx); box && box->moduleIdx == m) box->move(mod.lPosX, mod.lPosY);
        }
        if (mod.iNextHvm == m) break;
        m = mod.iNextHvm;
    }
    DragCursor = cursor;
}

void frmDocument::HandleDragDrop(std::int16_t b, int pickX, int pickY, double x, double y) {
    int top = RoundHalfEven(y - pickY), left = RoundHalfEven(x - pickX);
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    const int maxLeft = frmParentForm->CanvasWidth - frmParentForm->BoxWidth;
    const int maxTop = frmParentForm->CanvasHeight - frmParentForm->lDoBoxHeightCurrent;
    if (left > maxLeft) left = maxLeft;
    if (top > maxTop) top = maxTop;
    ModuleBox* box = Box(b);
    if (box) {
        box->move(left, top);
        if (box->moduleIdx > 0) {
            auto& mod = frmParentForm->store.Hvm(box->moduleIdx);
            mod.lPosX = left;
            mod.lPosY = top;
        }
    }
    BoxDragArmed = false;
    if (DragMoved) DrawScriptPaths();
    if (iAssociatedHvs > 0) frmParentForm->store.Hvs(iAssociatedHvs).iModified = -1;
}

void frmDocument::ShowTop_MouseDown(Qt::MouseButton button, QPoint at) {
    FinishAnyPathCommands(-1, button);
    if (iThisFrmD != frmParentForm->CurrentDocIdx) ShowTop->setFocus();
    if (button == Qt::RightButton) {
        canvasMenu->popup(ShowTop->mapToGlobal(at));
        return;
    }
    if (frmParentForm->CurrentToolName != "Arrow") {
        if (AddModuleBox(at.x(), at.y(), -1) > 0) {
            frmParentForm->store.Hvs(iAssociatedHvs).iModified = -1;
            DrawScriptPaths();
        }
        SetMousePointerForDoc(2, 0);
        return;
    }
    SetMousePointerForDoc(1, 0);
    if (button == Qt::LeftButton) {
        RubberBandActive = true;
        RubberX1 = RubberX2 = at.x();
        RubberY1 = RubberY2 = at.y();
        ShowTop->update();
    }
}

void frmDocument::ShowTop_MouseMove(QPoint at) {
    if (!RubberBandActive || iAssociatedHvs <= 0) return;
    RubberX2 = at.x();
    RubberY2 = at.y();
    const int x1 = std::min(RubberX1, RubberX2), x2 = std::max(RubberX1, RubberX2);
    const int y1 = std::min(RubberY1, RubberY2), y2 = std::max(RubberY1, RubberY2);
    const auto& store = frmParentForm->store;
    int guard = 0;
    for (std::int16_t m = store.Hvs(iAssociatedHvs).iFirstHvm; m > 0 && guard < 30000; ++guard) {
        const auto& mod = store.Hvm(m);
        const bool inside = mod.lPosX > x1 && mod.lPosX < x2 && mod.lPosY > y1 && mod.lPosY < y2;
        if (mod.iBoxIdx > 0 && ModuleOfBox(mod.iBoxIdx) == m) {
            if (inside)
                SelectBox(mod.iBoxIdx);
            else
                DeselectBox(mod.iBoxIdx);
        }
        if (mod.iNextHvm == m) break;
        m = mod.iNextHvm;
    }
    ShowTop->update();
}

void frmDocument::ShowTop_MouseUp() {
    if (!RubberBandActive) return;
    RubberBandActive = false;
    ShowTop->update();
}

void frmDocument::DoBoxTitle_LostFocus(std::int16_t b) {
    ModuleBox* box = Box(b);
    if (!box || box->moduleIdx <= 0 || iAssociatedHvs <= 0) return;
    auto& store = frmParentForm->store;
    auto& mod = store.Hvm(box->moduleIdx);
    const std::string t = CleanTitle(S(box->DoBoxTitle->text()));
    if (t.empty()) {
        // A module keeps a title: the paths that name it would name nothing.
        box->DoBoxTitle->setText(Q(mod.Title));
        return;
    }
    if (t != mod.Title) {
        RenameModuleTitle(store, mod.Title, t, box->moduleIdx, iAssociatedHvs);
        store.Hvs(iAssociatedHvs).iModified = -1;
        DrawScriptPaths();
        frmParentForm->RefreshModuleDialogs();
    }
    if (S(box->DoBoxTitle->text()) != t) box->DoBoxTitle->setText(Q(t));
}

void frmDocument::DoBoxText_LostFocus(std::int16_t b) {
    ModuleBox* box = Box(b);
    if (!box || box->moduleIdx <= 0 || iAssociatedHvs <= 0) return;
    auto& mod = frmParentForm->store.Hvm(box->moduleIdx);
    const std::string text = S(box->DoBoxText->toPlainText().replace("\n", "\r\n"));
    if (text != mod.Txt) {
        mod.Txt = text;
        frmParentForm->store.Hvs(iAssociatedHvs).iModified = -1;
    }
}

void frmDocument::DoBoxInfo_MouseDown(std::int16_t b, Qt::MouseButton button) {
    FinishAnyPathCommands(b, button);
    SelectModuleBox(b);
}

void frmDocument::DoBoxInfo_Click(std::int16_t b) {
    const std::int16_t m = ModuleOfBox(b);
    if (m <= 0 || iAssociatedHvs <= 0) return;
    frmParentForm->DbInfoFormShow(this, m);
    frmParentForm->store.Hvs(iAssociatedHvs).iModified = -1;
}

int frmDocument::FinishAnyPathCommands(std::int16_t b, Qt::MouseButtons buttons) {
    const bool arrowTool = frmParentForm->CurrentToolName == "Arrow";
    if (b == -1) {
        SetMousePointerForDoc(1, 0);
        SetMousePointerForDoc(arrowTool ? 1 : 2, 0);
        return 0;
    }
    if (!(buttons & Qt::LeftButton) || iMousePointerImageIdx <= 0) return 0;
    const int command = iMousePointerImageIdx;
    // The module that waits for its path may have been deleted meanwhile:
    // then the command ends and nothing is written.
    if (!InChain(PopupModuleIdx)) {
        SetMousePointerForDoc(arrowTool ? 1 : 2, 0);
        return 0;
    }
    ModuleBox* box = Box(b);
    if (!box) return 0;
    std::string trigger;
    if (command >= 1 && command <= 9)
        trigger = std::to_string(command);
    else if (command == 10)
        trigger = "0";
    else if (command == 11)
        trigger = "*";
    else if (command == 12)
        trigger = "#";
    else if (command == 13)
        trigger = "success";
    else if (command == 14)
        trigger = "fail";
    if (command == 15) {
        const std::optional<std::string> seconds =
            hvcommon::InputBoxOrCancel("Please enter the timeout (in seconds) :", "More Information needed");
        if (!seconds) {
            // Closed without OK: no path.
            SetMousePointerForDoc(arrowTool ? 1 : 2, 0);
            return 1;
        }
        trigger = "timeout " + TimeoutSecondsText(*seconds);
    }
    auto& store = frmParentForm->store;
    std::string& path = store.Hvm(PopupModuleIdx).PathBlock;
    // A new line starts on its own line also after a path text that ends
    // without a line break.
    if (!path.empty() && (path.size() < 2 || path.compare(path.size() - 2, 2, "\r\n") != 0)) path += "\r\n";
    path += "on {" + trigger + "} goto [" + S(box->DoBoxTitle->text()) + "]\r\n";
    store.Hvs(iAssociatedHvs).iModified = -1;
    DrawScriptPaths();
    SetMousePointerForDoc(arrowTool ? 1 : 2, 0);
    return 1;
}

void frmDocument::SetMousePointerForDoc(int pointer, int image) {
    const bool wasWaiting = iMousePointerImageIdx > 0;
    ShowPathCommandStatus(pointer == 99 ? image : 0, wasWaiting);
    const QVariant current = ShowTop->property("pointer");
    if (current.isValid() && current.toInt() == pointer && pointer != 99) {
        iMousePointerImageIdx = 0;
        return;
    }
    ShowTop->setProperty("pointer", pointer);
    QCursor canvasCursor, boxCursor;
    if (pointer == 99) {
        iMousePointerImageIdx = static_cast<std::int16_t>(image);
        canvasCursor = boxCursor = PathCursor(image);
    } else {
        iMousePointerImageIdx = 0;
        canvasCursor = pointer == 2 ? QCursor(Qt::CrossCursor) : QCursor(Qt::ArrowCursor);
        boxCursor = QCursor(Qt::ArrowCursor);
    }
    ShowTop->setCursor(canvasCursor);
    for (auto& [i, box] : DoBox) {
        if (!box) continue;
        box->setCursor(boxCursor);
        box->DoBoxTitle->setCursor(boxCursor);
        box->DoBoxInfo->setCursor(boxCursor);
        box->DoBoxText->viewport()->setCursor(boxCursor);
    }
}

void frmDocument::ShowPathCommandStatus(int command, bool wasWaiting) {
    if (command > 0) {
        const QAction* item = command <= 15 ? moduleMenu->findChild<QAction*>(kPathCommandKeys[command - 1]) : nullptr;
        const std::string caption = item ? S(item->text()) : std::string("Path");
        frmParentForm->SetStatusText(caption + " click the destination; Esc cancels");
    } else if (wasWaiting) {
        frmParentForm->SetStatusText("");
    }
}

void frmDocument::menu_RightClickPopup_Click(const std::string& key) {
    if (iDoBoxIdxCurr > 0) PopupModuleIdx = ModuleOfBox(iDoBoxIdxCurr);
    static const std::map<std::string, int> pathCommands = {
        {"on1", 1},     {"on2", 2},     {"on3", 3},        {"on4", 4},     {"on5", 5},
        {"on6", 6},     {"on7", 7},     {"on8", 8},        {"on9", 9},     {"on0", 10},
        {"onStar", 11}, {"onHash", 12}, {"onSuccess", 13}, {"onFail", 14}, {"onTimeout", 15}};
    if (const auto it = pathCommands.find(key); it != pathCommands.end()) {
        if (PopupModuleIdx > 0) SetMousePointerForDoc(99, it->second);
        return;
    }
    if (key == "Properties") {
        DoBoxInfo_Click(iDoBoxIdxCurr);
    } else if (key == "StartModule") {
        if (ModuleBox* box = Box(iDoBoxIdxCurr); box && box->moduleIdx > 0 && iAssociatedHvs > 0) {
            frmParentForm->store.Hvs(iAssociatedHvs).StartModule = S(box->DoBoxTitle->text());
            frmParentForm->store.Hvs(iAssociatedHvs).iModified = -1;
        }
    } else if (key == "HeightShort") {
        frmParentForm->mnuRclickDoBoxHeight_Click(0);
    } else if (key == "HeightLong") {
        frmParentForm->mnuRclickDoBoxHeight_Click(1);
    } else if (key == "Delete") {
        frmParentForm->mnuDelete_Click();
    } else if (key == "ScriptProperties") {
        frmParentForm->mnuRclickShowTop_Click(0);
    } else if (key == "ScriptSave") {
        frmParentForm->mnuRclickShowTop_Click(2);
    }
}

void frmDocument::CommitEdits() {
    for (auto& [i, box] : DoBox) {
        if (!box || box->moduleIdx <= 0) continue;
        DoBoxTitle_LostFocus(i);
        DoBoxText_LostFocus(i);
    }
}

bool frmDocument::Form_Unload() {
    if (unloaded_) return true;
    if (iAssociatedHvs <= 0) {
        unloaded_ = true;
        return true;
    }
    auto& store = frmParentForm->store;
    CommitEdits();
    const std::int16_t s = iAssociatedHvs;
    if (store.Hvs(s).iModified != 0) {
        const std::string& path = store.Hvs(s).sPath;
        const std::string question =
            path.empty() ? "Would you like to save " + Caption() + " ?" : "Would you like to save script\r\n" + path;
        const int answer = hvcommon::MsgBox(question, hvcommon::vbYesNoCancel, frmParentForm->AppTitle);
        if (answer == hvcommon::vbCancel) return false;
        if (answer == hvcommon::vbYes) frmParentForm->SaveScriptDocument(frmParentForm->CurrentDocIdx, s, 0);
    }
    store.Hvs(s).iClosing = 1;
    // The property dialogs of this script's modules close with it.
    for (std::size_t k = 1; k < frmParentForm->ModuleDialogForms.size(); ++k) {
        QDialog* dlg = frmParentForm->ModuleDialogForms[k];
        if (!dlg) continue;
        const std::int16_t m = static_cast<std::int16_t>(dlg->property("moduleIdx").toInt());
        if (InChain(m)) {
            dlg->close();
            dlg->deleteLater();
            frmParentForm->ModuleDialogForms[k] = nullptr;
        }
    }
    std::int16_t m = store.Hvs(s).iFirstHvm;
    while (m > 0) {
        const std::int16_t next = store.Hvm(m).iNextHvm;
        if (next == m) {
            hvcommon::MsgBox("Err 1001", hvcommon::vbOKOnly, frmParentForm->AppTitle);
            store.MemStructHvm_Free(m);
            break;
        }
        store.MemStructHvm_Free(m);
        m = next;
    }
    std::int16_t sIdx = s;
    store.MemStructHvs_Free(sIdx);
    iAssociatedHvs = 0;
    if (iThisFrmD > 0 && iThisFrmD < static_cast<std::int16_t>(frmParentForm->DocumentForms.size()))
        frmParentForm->DocumentForms[static_cast<std::size_t>(iThisFrmD)] = nullptr;
    unloaded_ = true;
    frmParentForm->RebuildWindowListMenu();
    return true;
}

void frmDocument::closeEvent(QCloseEvent* event) {
    if (Form_Unload())
        event->accept();
    else
        event->ignore();
}

void frmDocument::focusInEvent(QFocusEvent* event) { QWidget::focusInEvent(event); }

bool frmDocument::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ShowTop && event->type() == QEvent::KeyPress) {
        if (CanvasKey(0, *static_cast<QKeyEvent*>(event))) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Insert or Enter on the canvas: what a click with the current tool does.
        if (key == Qt::Key_Insert || key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddModuleAtViewCentre();
            return true;
        }
        if (key == Qt::Key_Escape) {
            FinishAnyPathCommands(-1, Qt::NoButton);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmDocument::CanvasKey(std::int16_t b, const QKeyEvent& ke) {
    if (ke.key() == Qt::Key_Escape && iMousePointerImageIdx > 0) {
        FinishAnyPathCommands(-1, Qt::NoButton);
        return true;
    }
    if (!(ke.modifiers() & Qt::AltModifier)) return false;
    const int step = 8;
    const int dx = ke.key() == Qt::Key_Left ? -step : ke.key() == Qt::Key_Right ? step : 0;
    const int dy = ke.key() == Qt::Key_Up ? -step : ke.key() == Qt::Key_Down ? step : 0;
    if (dx == 0 && dy == 0) return false;
    // From a box the box itself joins the selection it moves.
    const std::int16_t m = b > 0 ? ModuleOfBox(b) : std::int16_t{0};
    if (m > 0 && !IsSelected(m)) SelectModuleBox(b);
    MoveSelectedBoxes(dx, dy);
    return true;
}

std::int16_t frmDocument::AddModuleAtViewCentre() {
    if (frmParentForm->CurrentToolName == "Arrow" || iAssociatedHvs <= 0) return 0;
    const int x =
        scroll->horizontalScrollBar()->value() + scroll->viewport()->width() / 2 - frmParentForm->BoxWidth / 2;
    const int y = scroll->verticalScrollBar()->value() + scroll->viewport()->height() / 2;
    const std::int16_t b = AddModuleBox(std::max(0, x), std::max(0, y), -1);
    if (b > 0) {
        frmParentForm->store.Hvs(iAssociatedHvs).iModified = -1;
        DrawScriptPaths();
        if (ModuleBox* box = Box(b)) box->DoBoxTitle->setFocus();
    }
    return b;
}

void frmDocument::MoveSelectedBoxes(int dx, int dy) {
    DragCursor = QPoint(0, 0);
    DragStep(QPoint(dx, dy));
    DragMoved = false;
    if (iAssociatedHvs > 0) frmParentForm->store.Hvs(iAssociatedHvs).iModified = -1;
    DrawScriptPaths();
}

} // namespace designer
