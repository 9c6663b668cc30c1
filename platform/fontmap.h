#pragma once
// Face names as the settings file stores them, mapped to families installed here.
// "Courier New" and "Fixedsys" become a fixed-pitch family that really is fixed;
// "MS Sans Serif" and "Small Fonts" the sans family. Other names pass through.

#include <QFont>
#include <QString>

QString mapFaceName(const QString &storedName);
// A font for a stored face name and point size.
QFont fontForFace(const QString &storedName, int pointSize);
// True when the font as the system resolves it is fixed-pitch.
bool isFixedPitch(const QFont &font);

// Why the font dialog cannot take a chosen font, or empty when it can: the size must lie
// within the limits, the face must be installed, and a fixed-pitch request wants a
// fixed-pitch face.
QString fontChoiceProblem(const QFont &font, int minSize, int maxSize, bool fixedPitchOnly);
