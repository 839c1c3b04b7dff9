// libSidekit_dialogs.so: the utility library's own windows, the message
// dialog of BoxMsg and the Open dialog of ShowOpenFileDialog (its screen and
// window entries are in Screen.cpp). libSidekit.so
// loads it only when the host has a display, so that the library starts
// without the Qt libraries. It makes the application object if the host has
// none. Each entry answers a text made with malloc (the caller frees it), or
// null when it cannot show its window on this thread.
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "App.h"

namespace sidekitui {

bool EnsureApplication() {
    if (QCoreApplication* app = QCoreApplication::instance())
        return qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
    static char name[] = "Sidekit";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    new QApplication(argc, argv); // lives as long as the process
    return true;
}

char* Copy(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    char* out = static_cast<char*>(std::malloc(static_cast<std::size_t>(utf8.size()) + 1));
    if (out) std::memcpy(out, utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1);
    return out;
}

} // namespace sidekitui

namespace {

using sidekitui::Copy;
using sidekitui::EnsureApplication;

// Forms are measured in twips; the screen has 15 twips to the pixel.
int Px(int twips) { return twips / 15; }

QColor FromVbColour(long colour) {
    return QColor(static_cast<int>(colour & 0xff), static_cast<int>((colour >> 8) & 0xff),
                  static_cast<int>((colour >> 16) & 0xff));
}

QString Css(const QColor& c) { return c.name(QColor::HexRgb); }

// The message dialog at its design values, changed as the call asks.
class BoxMsgDialog : public QDialog {
public:
    BoxMsgDialog(const QString& message, const QString& yesText, const QString& noText, bool input, long colour,
                 int fontSize)
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint) {
        setObjectName("frmBoxMsg");
        setWindowTitle(QString());
        setFont(QFont("Comic Sans MS", 9, QFont::Bold));
        const bool second = !noText.isEmpty();
        const int buttonTop = input ? 1800 : 1320;
        setFixedSize(Px(7065), Px(input ? 2400 : 1800));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, FromVbColour(colour));
        setPalette(p);

        label_ = new QLabel(message, this);
        label_->setObjectName("MessageLbl");
        label_->setGeometry(Px(120), Px(240), Px(6855), Px(975));
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        QFont lf("Arial", fontSize > 0 ? fontSize : 12, QFont::Bold);
        label_->setFont(lf);
        label_->setAttribute(Qt::WA_TranslucentBackground);

        yes_ = new QPushButton(yesText, this);
        yes_->setObjectName("cmdYes");
        yes_->setGeometry(Px(second ? 2040 : 2880), Px(buttonTop), Px(1335), Px(375));
        yes_->setStyleSheet("background-color: " + Css(FromVbColour(0x00FFFF00)) + ";");
        yes_->setDefault(!input);
        no_ = new QPushButton(noText, this);
        no_->setObjectName("cmdNo");
        no_->setGeometry(Px(3600), Px(buttonTop), Px(1335), Px(375));
        no_->setStyleSheet("background-color: " + Css(FromVbColour(0x000000FF)) + ";");
        no_->setVisible(second);

        text_ = new QLineEdit(this);
        text_->setObjectName("txtInputText");
        text_->setGeometry(Px(120), Px(1320), Px(6855), Px(315));
        text_->setFont(QFont("Comic Sans MS", 9));
        text_->setStyleSheet("background-color: " + Css(FromVbColour(0x00C0FFFF)) + ";");
        text_->setVisible(input);

        setTabOrder(yes_, no_);
        setTabOrder(no_, text_);
        connect(yes_, &QPushButton::clicked, this, &BoxMsgDialog::First);
        connect(text_, &QLineEdit::returnPressed, this, &BoxMsgDialog::First);
        connect(no_, &QPushButton::clicked, this, [this] {
            answer_ = "0";
            accept();
        });
        if (input)
            text_->setFocus();
        else
            yes_->setFocus();
    }

    // "False" when the dialog was closed other than by its buttons.
    QString Answer() const { return answer_; }

private:
    void First() {
        answer_ = text_->isVisible() ? text_->text() : QStringLiteral("1");
        accept();
    }

    QLabel* label_;
    QPushButton* yes_;
    QPushButton* no_;
    QLineEdit* text_;
    QString answer_ = QStringLiteral("False");
};

} // namespace

extern "C" __attribute__((visibility("default"))) char*
sidekit_boxmsg(const char* message, const char* yesText, const char* noText, int input, long colour, int fontSize) {
    if (!EnsureApplication()) return nullptr;
    BoxMsgDialog box(QString::fromUtf8(message), QString::fromUtf8(yesText), QString::fromUtf8(noText), input != 0,
                     colour, fontSize);
    box.exec();
    return Copy(box.Answer());
}

// The chosen file's full path, or the empty text when cancelled.
extern "C" __attribute__((visibility("default"))) char* sidekit_open_file(const char* folder, const char* title) {
    if (!EnsureApplication()) return nullptr;
    QFileDialog dialog(nullptr, QString::fromUtf8(title), QString::fromUtf8(folder), "All Files (*)");
    dialog.setObjectName("SidekitOpenFile");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return Copy(QString());
    return Copy(dialog.selectedFiles().front());
}
