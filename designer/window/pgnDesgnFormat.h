#pragma once

// The format sample: a private text object that remembers the formatting last applied to a text
// object through the tool bars, so that new text objects and text objects dropped from the data
// tree come out formatted the same way.

#include <memory>

class TpgnCustomMemoView;

class TSampleFormat
{
public:
    TSampleFormat();
    ~TSampleFormat();
    TSampleFormat(const TSampleFormat&) = delete;
    TSampleFormat& operator=(const TSampleFormat&) = delete;

    // A fresh sample: the designer component's default font, right-to-left reading and parent
    // font when one is in force, else a text object's own defaults.
    void Clear();
    // Gives Memo the sample's fill colour, font (not to a dot-matrix text object), frame,
    // alignments, right-to-left reading and parent font.
    void ApplySample(TpgnCustomMemoView* Memo) const;
    // Takes Memo's fill colour, font (not from a dot-matrix text object), frame, alignments and
    // right-to-left reading into the sample.
    void SetAsSample(TpgnCustomMemoView* Memo);
    const TpgnCustomMemoView* Memo() const { return FMemo.get(); }

private:
    std::unique_ptr<TpgnCustomMemoView> FMemo;
};
