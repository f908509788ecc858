/*
 * Maps the six rows to their INI places and values to captions and back. Reading and saving move
 * captions between the file and the window, while SetupEditing keeps the edited captions and sends
 * every commit through Commit.
 */
#include "setuppanel/SetupValues.h"

#include "player/config/IniFile.h"

namespace lodgeview {

const std::array<SetupRow, 6> kSetupRows = {{
    {1000, "PORT", 1006, "HTTP", "PORT"},
    {1001, "CACHE", 1007, "PLAYER", "CACHE_TIME"},
    {1002, "PORT", 1008, "SERVER", "PORT"},
    {1003, "IP", 1009, "SERVER", "IP"},
    {1004, "VIDEO_EXT", 1010, "SEARCH", "VIDEO_EXT"},
    {1005, "RATIO", 1011, "VIDEO", "RATIO"},
}};

std::string ValueCaption(const std::string& value) { return "  " + value; }

std::string CaptionValue(const std::string& caption)
{
    // Only leading white space is removed, so trailing blanks stay part of the value.
    const std::size_t first = caption.find_first_not_of(" \t\r\n\v\f");
    return first == std::string::npos ? std::string() : caption.substr(first);
}

SetupCaptions ReadSetupCaptions(const std::string& file)
{
    SetupCaptions captions;
    for (std::size_t row = 0; row < kSetupRows.size(); ++row)
        captions[row] = ValueCaption(ReadIniText(file, kSetupRows[row].section, kSetupRows[row].key, "", std::string::npos));
    return captions;
}

void SaveSetupCaptions(const std::string& file, const SetupCaptions& captions, SetupCaptions& saved)
{
    for (const std::size_t row : {2, 5, 3, 4, 1, 0}) {
        const std::string value = CaptionValue(captions[row]);
        // Values are compared, not captions, so a caption that differs only in leading blanks,
        // such as "    80" against "  80", is not written.
        if (value == CaptionValue(saved[row]))
            continue;
        WriteIniText(file, kSetupRows[row].section, kSetupRows[row].key, value);
        saved[row] = captions[row];
    }
}

SetupEditing::SetupEditing(SetupCaptions captions) : captions_(std::move(captions)) {}

std::optional<std::string> SetupEditing::LabelClick(std::size_t row, const std::string& editorText)
{
    if (edited_ == row) {
        Commit(row, editorText);
        edited_.reset();
        return std::nullopt;
    }
    // The caption is copied before Commit, which rewrites this row when it is still current from
    // an earlier edit.
    const std::string caption = captions_[row];
    Commit(row, editorText);
    edited_ = row;
    return caption;
}

void SetupEditing::Enter(const std::string& editorText)
{
    // Unlike a label click that ends editing, this clears current_, so no later commit touches any
    // row.
    Commit(std::nullopt, editorText);
    edited_.reset();
}

void SetupEditing::Commit(std::optional<std::size_t> next, const std::string& editorText)
{
    // The text is normalised here: "   abc" becomes "  abc", and "" becomes two blanks.
    if (current_)
        captions_[*current_] = ValueCaption(CaptionValue(editorText));
    current_ = next;
}

} // namespace lodgeview
