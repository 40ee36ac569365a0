#pragma once

#include "ActivitySink.h"

#include <QList>

// Records what the engine writes to the activity pane.
class RecordingActivity : public ActivitySink {
public:
    struct Piece {
        QString text;
        ActivityColour colour;
    };
    void appendActivity(const QString& text, ActivityColour colour) override {
        pieces.append({text, colour});
    }
    QString allText() const {
        QString all;
        for (const Piece& p : pieces)
            all += p.text;
        return all;
    }
    QList<Piece> pieces;
};
