#pragma once

// A dynamic (TrueType) font as the kit sees it: a name and an identity. Labels compare fonts by
// identity (the same shared object), never by name, so the font hook can swap one font for
// another of the same name.
//
// `advance` is the width of a narrow character in ems, which the default text measurement
// (DefaultFontMetrics) scales by the font size; a FontMetrics that reads real font files ignores
// it.
//
//   auto font = std::make_shared<Font>("Body", 0.5);
//   label->SetTrueTypeFont(font);

#include <memory>
#include <string>

class Font {
public:
    explicit Font(std::string name, double advance = 0.5) : name_(std::move(name)), advance_(advance) {}
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    double advance() const { return advance_; }

private:
    std::string name_;
    double advance_;
};
