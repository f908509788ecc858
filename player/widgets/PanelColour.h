#pragma once
// The colour of the player's panels, the one place it is defined: the caption bar, the main
// window's body, the media control panel, the mini window's panels, and the pictures imagegen
// draws to sit on them.
#include <QColor>
#include <QString>

namespace lodgeview {

inline const QColor kPanelColour(55, 54, 58);

// The style sheet rule that paints the widget named objectName in the panel colour.
inline QString PanelBackgroundRule(const QString& objectName)
{
    return QString("#%1 { background: %2; }").arg(objectName, kPanelColour.name());
}

} // namespace lodgeview
