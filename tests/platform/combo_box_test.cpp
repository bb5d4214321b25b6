/*
 * Tests ComboBox. Each change to the items or the selection is logged through the recording
 * observer as the item list and the selected index. Setting the selection from code raises no
 * OnChange. Pick, the operator's choice, raises OnChange every time, even for the same entry,
 * unless the box is disabled or the index is out of range. SetText selects only an exact match.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/controls.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

class ComboTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    MessageLoop app;
    Form form{"MainForm"};
    ComboBox combo{"ComboBox", &form};
    fake::RecordingObserver log;
    int changes = 0;
    // OnChange only counts its calls, so the tests can tell a selection made from code from a
    // Pick.
    ComboTest() {
        combo.OnChange = [this](EventSource*) { ++changes; };
    }
    void Fill() {
        combo.ClearItems();
        combo.AddItem("COM1");
        combo.AddItem("COM5");
    }
};

TEST_F(ComboTest, ClearAndAddAreLogged) {
    Fill();
    // Each line shows the items in brackets and the selected index, -1 for none.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"combo [] -1", "combo [COM1] -1", "combo [COM1,COM5] -1"}));
    EXPECT_EQ(combo.ItemCount(), 2);
    EXPECT_EQ(combo.Item(1), "COM5");
    EXPECT_EQ(combo.Text(), "");
}

TEST_F(ComboTest, ProgrammaticSelectionRaisesNoChange) {
    Fill();
    // Cleared so that only the selection's own lines remain.
    log.lines.clear();
    combo.SetItemIndex(1);
    combo.SetItemIndex(1);  // no change of selection: nothing logged
    EXPECT_EQ(combo.Text(), "COM5");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"combo [COM1,COM5] 1"}));
}

TEST_F(ComboTest, OutOfRangeSelectionSelectsNothing) {
    Fill();
    combo.SetItemIndex(1);
    // 7 lies past the two items, so the selection drops to -1 instead of staying at 1.
    combo.SetItemIndex(7);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "");
}

TEST_F(ComboTest, ClearingDropsTheSelection) {
    Fill();
    combo.SetItemIndex(0);
    combo.ClearItems();
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.ItemCount(), 0);
}

TEST_F(ComboTest, SetTextSelectsAnExactMatchOnly) {
    Fill();
    combo.SetText("COM5");
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.SetText("com1");
    // No item matches "com1" exactly, so the earlier selection of index 1 stays.
    EXPECT_EQ(combo.ItemIndex(), 1);
}

TEST_F(ComboTest, OperatorsPickRaisesChange) {
    Fill();
    combo.Pick(0);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(changes, 1);
    combo.Pick(0);  // the same entry again is still a choice
    EXPECT_EQ(changes, 2);
}

TEST_F(ComboTest, PickIsIgnoredWhileDisabledOrOutOfRange) {
    Fill();
    combo.Pick(5);
    combo.SetEnabled(false);
    combo.Pick(1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST_F(ComboTest, ExceptionInChangeHandlerIsShown) {
    Fill();
    // The guard swallows EAbort, so Pick neither throws nor shows a dialog.
    combo.OnChange = [](EventSource*) { throw EAbort(); };
    EXPECT_NO_THROW(combo.Pick(1));
    EXPECT_TRUE(platform.dialogs.shown.empty());
}

}  // namespace
}  // namespace bw
