// The settings editor's editing rules (SetupEditing), headless: which row is being edited, what
// a label click opens, and what each commit leaves in the captions.
#include "setuppanel/SetupValues.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lodgeview {
namespace {

const SetupCaptions kShown{"  8080", "  1200", "  9100", "  127.0.0.10", "  avi,mp4", "  16:9"};

// One step of the technician: a label click or Enter, with what the editor holds at that moment
// (the window hands the editor's text to every step), and for a click what it should open.
struct Step {
    enum Kind { Label, Enter } kind;
    std::size_t row;
    std::string editorText;
    std::optional<std::string> opens;
};
Step Click(std::size_t row, std::string editorText, std::optional<std::string> opens)
{
    return {Step::Label, row, std::move(editorText), std::move(opens)};
}
Step PressEnter(std::string editorText) { return {Step::Enter, 0, std::move(editorText), std::nullopt}; }

TEST(SetupEditing, LabelClicksAndEnterCommitTheRowBeingEdited)
{
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::map<std::size_t, std::string> changed; // captions that differ from kShown
        std::optional<std::size_t> edited;
    } cases[] = {
        {"a label opens the editor on its caption and commits nothing", {Click(1, "", "  1200")}, {}, 1},
        {"Enter commits without the leading white space, behind two blanks, and closes",
         {Click(0, "", "  8080"), PressEnter(" \t 8181 ")},
         {{0, "  8181 "}},
         std::nullopt},
        {"an emptied editor commits an empty value", {Click(5, "", "  16:9"), PressEnter("")}, {{5, "  "}}, std::nullopt},
        {"the edited row's label commits and closes",
         {Click(3, "", "  127.0.0.10"), Click(3, "10.0.0.7", std::nullopt)},
         {{3, "  10.0.0.7"}},
         std::nullopt},
        {"another label commits the edited row and opens its own",
         {Click(0, "", "  8080"), Click(5, "  4:3", "  16:9")},
         {{0, "  4:3"}},
         5},
        {"a row closed by its label is reopened with what it committed",
         {Click(2, "", "  9100"), Click(2, "9200", std::nullopt), Click(2, "9200", "  9200")},
         {{2, "  9200"}},
         2},
        {"after a label closed its row, the next label commits the same text again: no change",
         {Click(2, "", "  9100"), Click(2, "9200", std::nullopt), Click(4, "9200", "  avi,mp4")},
         {{2, "  9200"}},
         4},
        {"Enter with nothing opened changes nothing", {PressEnter("stray")}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetupEditing editing(kShown);
        for (const Step& step : c.steps) {
            if (step.kind == Step::Label)
                EXPECT_EQ(editing.LabelClick(step.row, step.editorText), step.opens) << "label " << step.row;
            else
                editing.Enter(step.editorText);
        }
        SetupCaptions expected = kShown;
        for (const auto& [row, caption] : c.changed)
            expected[row] = caption;
        EXPECT_EQ(editing.Captions(), expected);
        EXPECT_EQ(editing.EditedRow(), c.edited);
    }
}

} // namespace
} // namespace lodgeview
