// The Time Switch module's dialog: the date or clock-time window and the days it holds on.
#include <designer/ModuleDialogs.h>

#include <designer/DiagramRules.h>
#include <designer/frmMain.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

#include "../DesignerText.h"
#include "../ModuleDialogParts.h"

namespace designer {

QDateTime DateTimeOfDayNumber(double day) {
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const double whole = std::floor(day);
    // Before the epoch the fraction still counts forward from midnight.
    const qint64 ms = static_cast<qint64>(std::llround((day - whole) * 86400000.0));
    return epoch.addDays(static_cast<qint64>(whole)).addMSecs(ms);
}

double DayNumberOfDateTime(const QDateTime& at) {
    const QDate epoch(1899, 12, 30);
    return static_cast<double>(epoch.daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

namespace {
const char* const kDays[] = {"", "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
}

frmDbiTimeSwitch::frmDbiTimeSwitch(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiTimeSwitch", 2150, true) {
    QWidget* page = AddPage("Time Switch");
    auto* form = static_cast<QFormLayout*>(page->layout());
    txtDateToCheck = TextBox(page);
    form->addRow(
        RowLabel("&Date/Time to Check. Leave blank to use current time when script runs", txtDateToCheck, page));
    form->addRow(txtDateToCheck);
    for (std::size_t i = 0; i < 4; ++i) {
        dtp[i] = new QDateTimeEdit(page);
        dtp[i]->setTimeSpec(Qt::LocalTime);
        dtp[i]->setDisplayFormat(i < 2 ? "h:mm AP d-MMM-yyyy" : "h:mm AP");
        dtp[i]->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
        connect(dtp[i], &QDateTimeEdit::dateTimeChanged, this, [this] { Changed(); });
    }
    dtp[0]->setAccessibleName("Start date and time");
    dtp[1]->setAccessibleName("End date and time");
    dtp[2]->setAccessibleName("Start time");
    dtp[3]->setAccessibleName("End time");
    optSwitchType[0] = new QRadioButton("The date / time falls &between these two dates/times :", page);
    optSwitchType[1] = new QRadioButton("The time falls between these times on selected days of week :", page);
    for (int i = 0; i < 2; ++i)
        connect(optSwitchType[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { optSwitchType_Click(i); });
    form->addRow(optSwitchType[0]);
    auto* row0 = new QHBoxLayout;
    row0->addWidget(dtp[0]);
    row0->addWidget(new QLabel("and", page));
    row0->addWidget(dtp[1]);
    form->addRow(row0);
    form->addRow(optSwitchType[1]);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(dtp[2]);
    row1->addWidget(new QLabel("and", page));
    row1->addWidget(dtp[3]);
    row1->addWidget(new QLabel("on following days :", page));
    form->addRow(row1);
    auto* days = new QHBoxLayout;
    for (std::size_t i = 1; i <= 7; ++i) {
        chkDay[i] = new QCheckBox(kDays[i], page);
        connect(chkDay[i], &QCheckBox::clicked, this, [this] { Changed(); });
        days->addWidget(chkDay[i]);
    }
    form->addRow(days);
    Form_Load();
}

void frmDbiTimeSwitch::optSwitchType_Click(int index) {
    const bool dates = index == 0;
    optSwitchType[dates ? 0 : 1]->setChecked(true);
    dtp[0]->setEnabled(dates);
    dtp[1]->setEnabled(dates);
    dtp[2]->setEnabled(!dates);
    dtp[3]->setEnabled(!dates);
    for (std::size_t i = 1; i <= 7; ++i) chkDay[i]->setEnabled(!dates);
    Changed();
}

void frmDbiTimeSwitch::LoadFields() {
    const auto& mod = main->store.Hvm(iLocalModuleIdx);
    txtDateToCheck->setText(Q(Trim(mod.sTimeSwitch_DateTimeToTest)));
    optSwitchType_Click(mod.iTimeSwitch_Type == 0 ? 0 : 1);
    loaded_ = {mod.dTimeSwitch_DateStart, mod.dTimeSwitch_DateEnd, mod.dTimeSwitch_DateStart, mod.dTimeSwitch_DateEnd};
    for (std::size_t i = 0; i < 4; ++i) dtp[i]->setDateTime(DateTimeOfDayNumber(loaded_[i]));
    for (std::size_t i = 1; i <= 7; ++i)
        chkDay[i]->setChecked(mod.sTimeSwitch_DaysSelected.find(kDays[i]) != std::string::npos);
}

void frmDbiTimeSwitch::StoreFields() {
    auto& mod = main->store.Hvm(iLocalModuleIdx);
    mod.sTimeSwitch_DateTimeToTest = Trim(StripCrLf(S(txtDateToCheck->text())));
    txtDateToCheck->setText(Q(mod.sTimeSwitch_DateTimeToTest));
    const std::size_t first = optSwitchType[0]->isChecked() ? 0 : 2;
    mod.iTimeSwitch_Type = first == 0 ? 0 : 1;
    auto value = [&](std::size_t i) {
        const QDateTime shown = dtp[i]->dateTime();
        if (shown == DateTimeOfDayNumber(loaded_[i])) return loaded_[i];
        loaded_[i] = DayNumberOfDateTime(shown);
        return loaded_[i];
    };
    mod.dTimeSwitch_DateStart = value(first);
    mod.dTimeSwitch_DateEnd = value(first + 1);
    std::string selected;
    for (std::size_t i = 1; i <= 7; ++i)
        if (chkDay[i]->isChecked()) selected += kDays[i];
    mod.sTimeSwitch_DaysSelected = selected;
}

} // namespace designer
