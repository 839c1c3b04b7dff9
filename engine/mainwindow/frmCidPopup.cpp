/*
 * Shows the name and number of a line's last caller in a small tool window that closes itself when
 * Timer1 fires, unless the pin button was pressed first. ShowCidPopup creates, fills and shows it;
 * the constructor builds the controls, connects the buttons and centres the window through
 * Form_Load. Closing it in whatever way also deletes it.
 */
#include "mainwindow/frmCidPopup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "line/LineContext.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/WindowPlace.h>

namespace engine {

using hvcommon::kTwipsPerPixel;
using hvcommon::RectFromTwips;

frmCidPopup::frmCidPopup(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Timer1(10000, true, [this] { Timer1_Timer(); }) {
    // Needs the popup to be created with new, and makes pointers to it invalid once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Caller ID");
    // At 15 twips to a pixel this is 147 by 73 pixels. The size is fixed, so the labels placed
    // from pixel 168 onwards cannot come into view.
    setFixedSize(2205 / kTwipsPerPixel, 1095 / kTwipsPerPixel);
    Text1[0] = new QLineEdit(this);
    Text1[0]->setGeometry(RectFromTwips(0, 0, 2175, 315));
    Text1[1] = new QLineEdit(this);
    Text1[1]->setGeometry(RectFromTwips(0, 360, 2175, 315));
    Command1 = new QPushButton("E&xit", this);
    Command1->setGeometry(RectFromTwips(0, 720, 1695, 360));
    cmdPin = new QPushButton(this);
    cmdPin->setGeometry(RectFromTwips(1800, 720, 375, 360));
    cmdPin->setIcon(style()->standardIcon(QStyle::SP_TitleBarUnshadeButton));
    // The pin's two looks, outside the visible area.
    Image1[0] = new QLabel(this);
    Image1[0]->setGeometry(RectFromTwips(2880, 600, 240, 240));
    Image1[0]->setPixmap(style()->standardIcon(QStyle::SP_TitleBarUnshadeButton).pixmap(16, 16));
    Image1[1] = new QLabel(this);
    Image1[1]->setGeometry(RectFromTwips(2520, 600, 240, 240));
    Image1[1]->setPixmap(style()->standardIcon(QStyle::SP_TitleBarShadeButton).pixmap(16, 16));
    QObject::connect(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    QObject::connect(cmdPin, &QPushButton::clicked, [this] { cmdPin_Click(); });
    Form_Load();
}

void frmCidPopup::Form_Load() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    // On a 1920 by 1080 screen the window lands at 886, 503. It uses the size set in the
    // constructor, so it must run after setFixedSize.
    move((s.width() - width()) / 2, (s.height() - height()) / 2);
}

void frmCidPopup::Timer1_Timer() { close(); }

void frmCidPopup::cmdPin_Click() {
    // Stopping the timer is what keeps the window open. Nothing starts it again, so a pinned popup
    // stays until the user closes it or its owner goes.
    Timer1.SetEnabled(false);
    pinned_ = true;
    cmdPin->setIcon(QIcon(Image1[1]->pixmap()));
}

void frmCidPopup::Command1_Click() { close(); }

frmCidPopup* ShowCidPopup(const LineContext& c) {
    // Owned by the main window, so that none outlives it; each is a window
    // of its own all the same.
    auto* popup = new frmCidPopup(c.e.frmMain);
    // The texts are copied at this moment; a later call on the line does not change an open popup.
    popup->Text1[0]->setText(QString::fromStdString(c.line.strCallerIdName_LastCidMessage));
    popup->Text1[1]->setText(QString::fromStdString(c.line.strCallerIdNbr_LastCidMessage));
    std::string caption = "Caller ID";
    // Device numbers count from 1 and the states from 0, so device 3 takes its title from element
    // 2. A number outside the range keeps the plain title and reads no element.
    if (c.line.iIvrDev >= 1 && c.line.iIvrDev <= kMaxIvrDevices)
        caption = c.e.ivrDevState[c.line.iIvrDev - 1].strDisplayName;
    popup->setWindowTitle(QString::fromStdString(caption));
    popup->show();
    return popup;
}

} // namespace engine
