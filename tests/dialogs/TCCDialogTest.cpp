/*
 * Checks the control change dialog against a small table of controls with different units, ranges
 * and fields. The first test only builds dialogs and reads what they show. The second runs each
 * one modally, drives it with real keys and clicks, and then compares its Data with the expected
 * number, value and gate. The dialogs receive the table from outside, so it is built first and
 * kept until they are gone.
 */
#include "dialogs/TCCDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <functional>
#include <memory>
#include <vector>

#include "EventDialogDriving.h"
#include "base/TextCodec.h"

namespace {
constexpr uint8_t Pan = 10;
constexpr uint8_t Volume = 7;
constexpr uint8_t DrumLevel = 200; // names a gate (the note)
constexpr uint8_t Reset = 201;     // carries no value

std::unique_ptr<ModuleInformation::Controls> Controls()
{
    auto controls = std::make_unique<ModuleInformation::Controls>();
    VirtualControl& pan = (*controls)[Pan];
    pan.name = "Panpot";
    pan.value_name = "Pan";
    pan.value_min = -64;
    pan.value_max = 63;
    // Stored value = shown value + 64, so a stored 64 is shown as 0 and a stored 0 as -64.
    pan.value_offset = 64;
    VirtualControl& volume = (*controls)[Volume];
    // Sets no range or offset, so the volume cases rest on the defaults of VirtualControl: values
    // are shown as stored and held to at most 127.
    volume.name = "Volume";
    volume.value_name = "Value";
    VirtualControl& drum = (*controls)[DrumLevel];
    // The table holds names in CP932; the dialog has to decode them, as the expected line with the
    // Japanese name shows.
    drum.name = TextCodec::Utf8ToCp932("ドラム音量");
    drum.gate_name = "Note";
    drum.value_name = "Level";
    drum.gate_min = 0;
    drum.gate_max = 127;
    VirtualControl& reset = (*controls)[Reset];
    reset.name = "Reset";
    // A value of -1 marks a control without a value: the dialog then disables the value field.
    reset.value = -1;
    return controls;
}

TCCDialog::TData Cc(uint8_t number, uint16_t value, uint16_t gate = 0)
{
    TCCDialog::TData data;
    data.position = {2, 30};
    data.number = number;
    data.value = value;
    data.gate = gate;
    return data;
}
} // namespace

TEST(CCDialog, ShowsTheControlInItsOwnUnits)
{
    const auto controls = Controls();
    struct Case {
        TCCDialog::TData event;
        QString line, value, valueName, gateName;
        bool gateEnabled, valueEnabled;
    };
    const std::vector<Case> cases = {
        {Cc(Pan, 64), "10 Panpot", "0", "Pan", "", false, true},
        {Cc(Pan, 0), "10 Panpot", "-64", "Pan", "", false, true},
        {Cc(Volume, 100), "7 Volume", "100", "Value", "", false, true},
        {Cc(DrumLevel, 90, 38), "200 ドラム音量", "90", "Level", "Note", true, true},
        {Cc(Reset, 0), "201 Reset", "0", "", "", false, false},
    };
    for (const Case& c : cases) {
        TCCDialog dialog(nullptr, c.event, *controls);
        // One row for each number a uint8_t can hold, with or without an entry in the table, so a
        // row index is also the control number.
        ASSERT_EQ(dialog.ControlList()->count(), 256);
        EXPECT_EQ(dialog.ControlList()->currentItem()->text(), c.line);
        EXPECT_EQ(dialog.ValueEdit()->text(), c.value) << c.line.toStdString();
        EXPECT_EQ(dialog.ValueName()->text(), c.valueName) << c.line.toStdString();
        EXPECT_EQ(dialog.GateName()->text(), c.gateName) << c.line.toStdString();
        // The gate is shown even for controls that do not use it; only the enabled state differs.
        EXPECT_EQ(dialog.GateEdit()->text(), QString::number(c.event.gate));
        EXPECT_EQ(dialog.GateEdit()->isEnabled(), c.gateEnabled) << c.line.toStdString();
        EXPECT_EQ(dialog.ValueEdit()->isEnabled(), c.valueEnabled) << c.line.toStdString();
        // The measure is padded with blanks and the tick with zeros, four places each: {2, 30}
        // gives "   2:0030".
        EXPECT_EQ(dialog.LocationEdit()->text(), "   2:0030");
    }
}

TEST(CCDialog, TypedNumbersAreHeldToTheControlsRange)
{
    const auto controls = Controls();
    struct Case {
        const char* what;
        TCCDialog::TData event;
        std::function<void(TCCDialog&)> drive;
        int result;
        uint8_t number;
        uint16_t value;
        uint16_t gate;
    };
    auto ok = [](TCCDialog& d) { Click(ButtonNamed(d, "OK")); };
    auto typeValue = [&](const QString& text) {
        // Captures by value, since the returned function runs long after typeValue and its text
        // argument are gone.
        return [=](TCCDialog& d) {
            Retype(d.ValueEdit(), text);
            ok(d);
        };
    };
    // Typed numbers are held to the shown range first and then shifted. For pan, -5 gives 59, -70
    // is held to -64 and gives 0, and 100 is held to 63 and gives 127. Volume has no negative
    // values, so its field drops the minus key and "-5" arrives as 5.
    const std::vector<Case> cases = {
        {"pan 10", Cc(Pan, 64), typeValue("10"), QDialog::Accepted, Pan, 74, 0},
        {"pan -5", Cc(Pan, 64), typeValue("-5"), QDialog::Accepted, Pan, 59, 0},
        {"pan below its minimum", Cc(Pan, 64), typeValue("-70"), QDialog::Accepted, Pan, 0, 0},
        {"pan above its maximum", Cc(Pan, 64), typeValue("100"), QDialog::Accepted, Pan, 127, 0},
        {"volume refuses a minus", Cc(Volume, 100), typeValue("-5"), QDialog::Accepted, Volume, 5, 0},
        {"volume 300 held", Cc(Volume, 100), typeValue("300"), QDialog::Accepted, Volume, 127, 0},
        {"gate typed", Cc(DrumLevel, 90, 38),
            [&](TCCDialog& d) {
                Retype(d.GateEdit(), "42");
                // Return in the edit field has to accept the dialog just as a click on OK does.
                QTest::keyClick(d.GateEdit(), Qt::Key_Return);
            },
            QDialog::Accepted, DrumLevel, 90, 42},
        {"gate above its maximum", Cc(DrumLevel, 90, 38),
            [&](TCCDialog& d) {
                Retype(d.GateEdit(), "70000");
                ok(d);
            },
            QDialog::Accepted, DrumLevel, 90, 127},
        {"another control, numbers kept: pan 0 becomes volume 0", Cc(Pan, 64),
            [&](TCCDialog& d) {
                // The shown number is what survives the change of control. Pan's stored 64 is
                // shown as 0, and 0 under volume, which has no offset, is stored as 0 and not 64.
                ClickRow(d.ControlList(), Volume);
                EXPECT_EQ(d.ValueEdit()->text(), "0");
                EXPECT_EQ(d.ValueName()->text(), "Value");
                ok(d);
            },
            QDialog::Accepted, Volume, 0, 0},
        {"keys move to the control below", Cc(DrumLevel, 90, 38),
            [&](TCCDialog& d) {
                // One step down from row 200 is 201, which has neither a value nor a gate. Both
                // fields are disabled, yet the event keeps its 90 and 38.
                QTest::keyClick(d.ControlList(), Qt::Key_Down);
                EXPECT_FALSE(d.ValueEdit()->isEnabled());
                EXPECT_FALSE(d.GateEdit()->isEnabled());
                ok(d);
            },
            QDialog::Accepted, Reset, 90, 38},
        {"Escape after changes", Cc(Pan, 64),
            [&](TCCDialog& d) {
                // Changes both the control and its value before Escape, so the expected pan 64
                // shows that Data still holds the original event.
                ClickRow(d.ControlList(), Volume);
                Retype(d.ValueEdit(), "3");
                QTest::keyClick(d.ValueEdit(), Qt::Key_Escape);
            },
            QDialog::Rejected, Pan, 64, 0},
    };
    for (const Case& c : cases) {
        TCCDialog dialog(nullptr, c.event, *controls);
        // A dialog the driver failed to close gives -1, which matches neither Accepted nor
        // Rejected, so such a case fails here.
        EXPECT_EQ(RunModal(dialog, [&] { c.drive(dialog); }), c.result) << c.what;
        EXPECT_EQ(dialog.Data().number, c.number) << c.what;
        EXPECT_EQ(dialog.Data().value, c.value) << c.what;
        EXPECT_EQ(dialog.Data().gate, c.gate) << c.what;
        EXPECT_EQ(dialog.Data().position, c.event.position) << c.what;
    }
}
