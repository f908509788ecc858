#pragma once
// The six values of NGTV.INI that the settings editor shows and saves, as free text, and its
// rules for editing them in place. No validation of any kind: what is shown is what is written.
#include <array>
#include <optional>
#include <string>

namespace lodgeview {

struct SetupRow {
    int labelId;
    const char* label;
    int valueId;
    const char* section;
    const char* key;
};

// In the order of the window, top to bottom.
extern const std::array<SetupRow, 6> kSetupRows;

using SetupCaptions = std::array<std::string, kSetupRows.size()>;

// A value button shows two blanks and the value.
std::string ValueCaption(const std::string& value);
// The value a caption stands for: the caption without its leading white space.
std::string CaptionValue(const std::string& caption);

// The captions of the six values, read whole (a long value is never cut, so saving it unchanged
// keeps it); a missing file or key gives an empty value.
SetupCaptions ReadSetupCaptions(const std::string& file);

// Writes the values whose caption differs from `saved` (what the window read, or saved last), one
// key at a time, in the settings' save order: SERVER PORT, VIDEO RATIO,
// SERVER IP, SEARCH VIDEO_EXT, PLAYER CACHE_TIME, HTTP PORT; each written caption becomes its row's
// `saved`. A value left alone is never written back, so what another program wrote meanwhile (the
// server finder's [SERVER] IP) stays. Each write reads, changes and replaces the file under the
// INI files' lock; it creates the file when missing. Throws IniError at the first write that fails
// (the keys before it are written).
void SaveSetupCaptions(const std::string& file, const SetupCaptions& captions, SetupCaptions& saved);

// Which row is being edited and what each value button shows. The editor's text lives in the
// editor: each step that commits is given it.
class SetupEditing {
public:
    explicit SetupEditing(SetupCaptions captions);

    // A label was clicked. When its row was not being edited, the row being edited (if any) is
    // committed and the editor opens on this row with the returned text, its caption. Otherwise
    // the row is committed and editing ends (nothing returned).
    std::optional<std::string> LabelClick(std::size_t row, const std::string& editorText);
    // Commits the row being edited and ends editing.
    void Enter(const std::string& editorText);

    std::optional<std::size_t> EditedRow() const { return edited_; }
    const SetupCaptions& Captions() const { return captions_; }

private:
    // The editor's text goes to the current row's caption; then `next` becomes current.
    void Commit(std::optional<std::size_t> next, const std::string& editorText);

    SetupCaptions captions_;
    std::optional<std::size_t> edited_;
    // The row the editor's text belongs to. It stays set after a label click ends editing, so
    // the next commit writes the same text to that row again, which changes nothing.
    std::optional<std::size_t> current_;
};

} // namespace lodgeview
