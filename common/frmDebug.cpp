/*
 * Shows trace lines in an editable text box and lets the user pick the log level. text_ holds the
 * text with CRLF line ends beside the box's own copy; edited_ tells that the user has changed the
 * box, and updating_ keeps the program's own changes from counting as edits. A chosen level goes
 * to the logger, then to the settings and the callback if they are set. The layout is kept in
 * twips and turned into pixels by Place.
 */
#include <hvcommon/frmDebug.h>

#include <QCloseEvent>
#include <QFontDatabase>
#include <QResizeEvent>
#include <QTextCursor>

#include <cmath>

#include <hvcommon/Logger.h>
#include <hvcommon/modSettings.h>

namespace hvcommon {

namespace {

// The [Log] keys that the number loader's copy writes the chosen level to.
const char* const kLevelKeys[] = {"Halvern",          "NumberLoader", "EmailSender",
                                  "VoicemailManager", "ReruDuvuOcx",  "ReduVodaOcx"};

int ToPixels(int twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel)); }

} // namespace

frmDebug::frmDebug(Logger& log) : log_(log) {
    // Runs before the signals are connected, so filling the controls does not set a log level or
    // mark the text as edited.
    Form_Load();
    connect(&cmbLogLevel, &QComboBox::currentIndexChanged, this, [this](int) { cmbLogLevel_Click(); });
    connect(&cmdDebug, &QPushButton::clicked, this, [this] { cmdDebug_Click(); });
    connect(&txtDebug, &QPlainTextEdit::textChanged, this, [this] {
        if (!updating_) edited_ = true;
    });
}

void frmDebug::Form_Load() {
    setWindowTitle(QStringLiteral("Halvern Event Trace Log"));
    Label1.setText(QStringLiteral("Log Level :"));
    cmdDebug.setText(QStringLiteral("E&xit"));
    txtDebug.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtDebug.setLineWrapMode(QPlainTextEdit::NoWrap);

    cmbLogLevel.blockSignals(true);
    cmbLogLevel.clear();
    for (int i = 0; i <= 10; ++i) cmbLogLevel.addItem(QString::number(i));
    // Qt selects the first item added to an empty combo box, hence the reset to -1.
    cmbLogLevel.setCurrentIndex(-1); // no entry is chosen until the user picks one
    cmbLogLevel.blockSignals(false);

    resize(ToPixels(9600), ToPixels(5760));
    Form_Resize(); // a hidden window gets its resize event only when shown
}

// The settings pointer is kept and used at each later choice, so the object must outlive that use;
// null turns off the writing of the keys.
void frmDebug::SetLevelWriter(modSettings* settings, std::function<void(std::int16_t)> onLevel) {
    levelSettings_ = settings;
    onLevel_ = std::move(onLevel);
}

void frmDebug::Form_Resize() {
    // A size that cannot be set (the window made too small) keeps the old one.
    const int sw = ScaleWidth();
    const int sh = ScaleHeight();
    // Width and height are checked separately: at a ScaleWidth of 15 the width would be -5, so the
    // old one stays while the height may still change.
    if (sw - 20 >= 0) txtDebugPos.Width = sw - 20;
    if (sh - cmdDebugPos.Height - 60 >= 0) txtDebugPos.Height = sh - cmdDebugPos.Height - 60;
    cmdDebugPos.Top = txtDebugPos.Top + txtDebugPos.Height + 50;
    // Lines up the button's right edge with that of the text box.
    cmdDebugPos.Left = txtDebugPos.Left + txtDebugPos.Width - cmdDebugPos.Width;
    cmbLogLevelPos.Top = cmdDebugPos.Top;
    Label1Pos.Top = cmdDebugPos.Top + 40;

    Place(txtDebug, txtDebugPos);
    Place(cmdDebug, cmdDebugPos);
    Place(cmbLogLevel, cmbLogLevelPos);
    Place(Label1, Label1Pos);
}

void frmDebug::Place(QWidget& w, const TwipsRect& r) {
    w.setGeometry(ToPixels(r.Left), ToPixels(r.Top), ToPixels(r.Width), ToPixels(r.Height));
}

void frmDebug::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmDebug::cmbLogLevel_Click() {
    // The entries are "0" to "10" in order, so the index is the level; with
    // nothing chosen it is -1 and not even error lines are written.
    const int index = cmbLogLevel.currentIndex();
    log_.SetTraceLevel(static_cast<std::int16_t>(index));
    if (levelSettings_ != nullptr) {
        const std::string value = std::to_string(index);
        for (const char* key : kLevelKeys) levelSettings_->SetIniString("Log", key, value);
    }
    if (onLevel_) onLevel_(static_cast<std::int16_t>(index));
}

void frmDebug::cmdDebug_Click() { Unload(); }

void frmDebug::Unload() {
    // Both the Exit button and closeEvent come here, and the flag lets the steps below run once.
    if (unloaded_) return;
    unloaded_ = true;
    hide();
    // Deletion waits for the event loop, so the click or close handler can finish first. The
    // window must therefore have been created with new.
    deleteLater();
}

void frmDebug::closeEvent(QCloseEvent* event) {
    event->accept();
    Unload();
}

void frmDebug::SetShownText(const QString& text) {
    updating_ = true;
    txtDebug.setPlainText(text);
    updating_ = false;
}

std::string frmDebug::txtDebug_Text() const {
    if (!edited_) return text_.toStdString();
    QString t = txtDebug.toPlainText();
    // The box gives line ends as a bare LF, so they become CRLF as in text_.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toStdString();
}

void frmDebug::txtDebug_SetText(const std::string& text) {
    text_ = QString::fromStdString(text);
    edited_ = false;
    SetShownText(text_);
}

void frmDebug::AppendLine(const std::string& line) {
    // Takes over the user's edits first; otherwise the next trim would put back the text from
    // before them.
    if (edited_) {
        text_ = txtDebug.toPlainText();
        text_.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        edited_ = false;
    }
    // Trimming comes before the new line is added, so text_ can stay above kTrimAbove until the
    // next call. The cut counts characters and may fall inside a line.
    if (text_.size() > kTrimAbove) {
        text_ = text_.right(kTrimTo);
        SetShownText(text_);
    }
    const QString q = QString::fromStdString(line);
    // A line of kLongLine characters or more is left out of both text_ and the box.
    if (q.size() >= kLongLine) return;
    text_ += q;
    text_ += QStringLiteral("\r\n");

    updating_ = true;
    QTextCursor c = txtDebug.textCursor();
    // insertPlainText writes at the cursor and replaces a selection, so the cursor goes to the end
    // first, which also clears the selection.
    c.movePosition(QTextCursor::End);
    txtDebug.setTextCursor(c);
    txtDebug.insertPlainText(q + QLatin1Char('\n'));
    updating_ = false;
}

} // namespace hvcommon
