// Writes the page's index.html from its template and the layout table (core/layouttable.h):
// every control of the main window and of the measured-exposure dialog as an element placed in
// twips (the page's style sheet turns --x, --y, --w, --h into pixels), with its font, colours
// and caption, and the beam-quality dialog's texts. The template keeps what the table does not
// describe (the scripts, the page's own panels, the message boxes) and marks where the table's
// parts go:
//   {{layout:NAME}}  the controls of the window NAME (Form2, Form9, BeamQuality)
//   {{size:NAME}}    the window's client size as --w and --h
//   {{NAME}}         the caption of a control or window by its name in the table
// A name the table does not know stops the build.
//   pagehtml TEMPLATE OUT
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figuretable.h"
#include "inputtable.h"
#include "jsontext.h"
#include "layouttable.h"

namespace {

using namespace tavolin;

std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Hex(Rgb rgb)
{
    char text[16];  // "#rrggbb"; room for any unsigned, so the compiler sees no cut
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb));
    return text;
}

// The points as the style sheet writes them: 15.75, 12, 9.
std::string Points(double points)
{
    std::ostringstream s;
    s << points;
    return s.str();
}

// The style sheet's variables of the four design families, each a list of substitutes.
std::string FontStyle(const ControlFont& font)
{
    const char* family = nullptr;
    switch (font.face) {
    case Face::Default:
        return {};
    case Face::Times:
        family = "var(--times)";
        break;
    case Face::Meiryo:
        family = "var(--meiryo)";
        break;
    case Face::MaruGothic:
        family = "var(--maru)";
        break;
    case Face::MsGothic:
        family = "var(--msgothic)";
        break;
    }
    return std::string("font:") + (font.bold ? "bold " : "") + Points(font.points) + "pt " + family + ";";
}

// What a screen reader names a box by where the box itself shows no caption: an input's row
// caption and unit, a result's caption and unit ("cm^-2" read as "cm-2").
std::string BoxName(const ControlLayout& c)
{
    std::string unit;
    std::string caption(c.caption);
    if (c.box) {
        caption = Field(*c.box).caption;
        unit = Field(*c.box).unit;
    } else if (c.result) {
        for (const ResultField& r : kResultFields)
            if (r.label == *c.result)
                caption = r.caption, unit = r.unit;
        unit.erase(std::remove(unit.begin(), unit.end(), '^'), unit.end());
    }
    return unit.empty() ? caption : caption + " (" + unit + ")";
}

class Writer {
public:
    explicit Writer(const FormLayout& form)
        : form_(form), prefix_(form.name == kForm2Layout.name ? "" : std::string(form.name) + "-")
    {
    }

    // The controls: panels and shapes first (they lie behind the others), then the Tab stops in
    // the Tab order (the browser's is the document's), each frame with its options where its
    // first option stops, then the rest in the table's order.
    std::string Controls()
    {
        for (const ControlLayout& c : form_.controls)
            if (c.parent.empty() && (c.kind == ControlKind::Panel || c.kind == ControlKind::Shape))
                Element(c);
        for (const ControlLayout* stop : TabOrder(form_)) {
            if (!stop->parent.empty()) {
                if (!Written(stop->parent))
                    Element(*FindControl(form_, stop->parent));
            } else {
                Element(*stop);
            }
        }
        for (const ControlLayout& c : form_.controls)
            if (c.parent.empty() && !Written(c.name))
                Element(c);
        return out_;
    }

    std::string Size() const
    {
        return "--w:" + std::to_string(form_.width) + ";--h:" + std::to_string(form_.height);
    }

private:
    bool Written(std::string_view name) const
    {
        return std::find(written_.begin(), written_.end(), name) != written_.end();
    }

    std::string Id(std::string_view name) const { return prefix_ + std::string(name); }

    static std::string Place(const ControlLayout& c, bool sized)
    {
        std::string s = "--x:" + std::to_string(c.place.left) + ";--y:" + std::to_string(c.place.top);
        if (sized)
            s += ";--w:" + std::to_string(c.place.width) + ";--h:" + std::to_string(c.place.height);
        return s + ";";
    }

    // The text colour where it is not the page's black, a background where the table gives one.
    static std::string Colours(const ControlLayout& c)
    {
        std::string s;
        if (c.fore != layout::kBlack && c.fore != kNoColour)
            s += "color:" + Hex(c.fore) + ";";
        if (c.back >= 0)
            s += "background-color:" + Hex(c.back) + ";";
        return s;
    }

    static std::string Style(const std::string& style)
    {
        std::string s = style;
        if (!s.empty() && s.back() == ';')
            s.pop_back();
        return " style=\"" + s + "\"";
    }

    void Element(const ControlLayout& c)
    {
        written_.push_back(c.name);
        const std::string id = Id(c.name);
        const std::string caption = Escaped(c.caption);
        const std::string font = FontStyle(c.font);
        std::string& o = out_;
        o += "  ";
        switch (c.kind) {
        case ControlKind::Label: {
            const std::string opaque = c.back == kWindowColour ? " opaque" : "";
            const std::string centred = c.centred ? "text-align:center;" : "";
            o += "<span id=\"" + id + "\" class=\"p label" + opaque + "\"" +
                 Style(Place(c, false) + font +
                       (c.fore != layout::kBlack ? "color:" + Hex(c.fore) + ";" : "") + centred) +
                 ">" + caption + "</span>";
            break;
        }
        case ControlKind::Panel:
            o += "<div id=\"" + id + "\" class=\"p s sunken\"" + Style(Place(c, true) + Colours(c)) +
                 "></div>";
            break;
        case ControlKind::Shape:
            o += "<div id=\"" + id + "\" class=\"p s shape\"" +
                 Style(Place(c, true) + "border-color:" + Hex(c.fore)) + "></div>";
            break;
        case ControlKind::Frame: {
            o += "<div id=\"" + id + "\" class=\"p s frame\"" +
                 Style(Place(c, true) + font + (c.back >= 0 ? "background-color:" + Hex(c.back) : "")) +
                 " role=\"radiogroup\" aria-labelledby=\"" + id + "-Caption\">\n";
            o += "    <span id=\"" + id + "-Caption\" class=\"caption\"" +
                 (c.fore != layout::kBlack ? Style("color:" + Hex(c.fore)) : "") + ">" + caption +
                 "</span>\n";
            // Its options in the Tab order, then what else lies in it.
            std::vector<const ControlLayout*> inside;
            for (const ControlLayout* stop : TabOrder(form_))
                if (stop->parent == c.name)
                    inside.push_back(stop);
            for (const ControlLayout& k : form_.controls)
                if (k.parent == c.name && k.tab < 0)
                    inside.push_back(&k);
            for (const ControlLayout* k : inside) {
                written_.push_back(k->name);
                o += "    ";
                if (k->kind == ControlKind::Option) {
                    // Its value is its place in the frame in the table's order, from 1: the choice
                    // it stands for (the rectifier type, the exposure source).
                    int value = 0;
                    for (const ControlLayout& other : form_.controls) {
                        value += other.kind == ControlKind::Option && other.parent == c.name;
                        if (&other == k)
                            break;
                    }
                    o += "<label class=\"p s option\"" +
                         Style(Place(*k, true) + FontStyle(k->font) + Colours(*k)) + "><input id=\"" +
                         Id(k->name) + "\" type=\"radio\" name=\"" + id + "\" value=\"" +
                         std::to_string(value) + "\">" + Escaped(k->caption) + "</label>";
                } else if (k->kind == ControlKind::Label) {
                    o += "<span id=\"" + Id(k->name) + "\" class=\"p label\"" +
                         Style(Place(*k, false) + FontStyle(k->font) + Colours(*k)) + ">" +
                         Escaped(k->caption) + "</span>";
                } else {
                    throw std::runtime_error("a frame holds options and labels only: " +
                                             std::string(k->name));
                }
                o += "\n";
            }
            o += "  </div>";
            break;
        }
        case ControlKind::Option:
            throw std::runtime_error("an option outside a frame: " + std::string(c.name));
        case ControlKind::TextBox:
            o += "<input id=\"" + id + "\" class=\"p s box\"" + Style(Place(c, true) + font + Colours(c)) +
                 " autocomplete=\"off\" aria-label=\"" + Escaped(BoxName(c)) + "\">";
            break;
        case ControlKind::Button:
            o += "<button id=\"" + id + "\" class=\"p s button\"" +
                 Style(Place(c, true) + font + (c.back >= 0 ? "--button:" + Hex(c.back) : "")) +
                 " type=\"button\">" + caption + "</button>";
            break;
        case ControlKind::Chart:
            o += "<canvas id=\"" + id + "\" class=\"p s sunken\"" + Style(Place(c, true) + font) +
                 " tabindex=\"0\" aria-label=\"" + caption + "\"></canvas>";
            break;
        case ControlKind::Line:
            o += "<div id=\"" + id + "\" class=\"p line\"" +
                 Style("--x:" + std::to_string(c.place.left) + ";--y:" + std::to_string(c.place.top) +
                       ";--w:" + std::to_string(c.place.width)) +
                 "></div>";
            break;
        case ControlKind::Picture:
            o += "<img id=\"" + id + "\" class=\"p s\"" + Style(Place(c, true)) +
                 " src=\"picture1.svg\" alt=\"" + caption + "\"" + (c.tab >= 0 ? " tabindex=\"0\"" : "") +
                 ">";
            break;
        case ControlKind::Value:
            o += "<output id=\"" + id + "\" class=\"p s sunken value\"" +
                 Style(Place(c, true) + font + Colours(c)) + " aria-label=\"" + Escaped(BoxName(c)) +
                 "\"></output>";
            break;
        case ControlKind::Note:
            throw std::runtime_error("a note in a window placed in twips: " + std::string(c.name));
        }
        o += "\n";
    }

    const FormLayout& form_;
    std::string prefix_;
    std::vector<std::string_view> written_;
    std::string out_;
};

// The beam-quality dialog's body: the heading, one row per figure (caption with its symbol, the
// value cell by its name, the unit), the notes the page fills in, the model note.
std::string BeamQualityBody()
{
    std::string o;
    for (const ControlLayout& c : kBeamQualityLayout.controls) {
        if (c.kind != ControlKind::Note)
            continue;
        const std::string id = c.name == "Heading" ? "BeamQuality-Heading" : std::string(c.name);
        o += "    <p id=\"" + id + "\"" + (c.caption.empty() ? " hidden" : "") + ">" + Escaped(c.caption) +
             "</p>\n";
        if (c.name == "Heading") {
            o += "    <table>\n";
            for (const BeamQualityRow& row : kBeamQualityRows) {
                const FigureField& f = FigureOf(row.figure);
                o += "      <tr><th id=\"" + std::string(row.name) + "-Caption\">" +
                     Escaped(CaptionWithSymbol(f)) + "</th><td id=\"" + std::string(row.name) +
                     "\"></td><td>" + Escaped(f.unit) + "</td></tr>\n";
            }
            o += "    </table>\n";
        }
    }
    return o;
}

const FormLayout* FormNamed(std::string_view name)
{
    for (const FormLayout* f : {&kForm2Layout, &kForm9Layout, &kBeamQualityLayout})
        if (f->name == name)
            return f;
    return nullptr;
}

// A caption by name: a window's, a fixed one of kControlCaptions, or a control's row's
// ("Form9.Command1" for a dialog's control).
std::string CaptionNamed(std::string_view name)
{
    if (const FormLayout* f = FormNamed(name))
        return std::string(f->caption);
    if (const std::string_view c = ControlCaptionOf(name); !c.empty())
        return std::string(c);
    const std::size_t dot = name.find('.');
    const FormLayout* form = dot == std::string_view::npos ? &kForm2Layout : FormNamed(name.substr(0, dot));
    if (form)
        if (const ControlLayout* c =
                FindControl(*form, dot == std::string_view::npos ? name : name.substr(dot + 1));
            c && !c->caption.empty())
            return std::string(c->caption);
    throw std::runtime_error("the layout table has no caption named " + std::string(name));
}

// The captions named in `names` (comma-separated) as a JSON object, for a script block: what
// the page's scripts say before the module runs. A "<" is written \u003c, so that no text can
// end the block.
std::string CaptionsJson(const std::string& names)
{
    std::string j = "{";
    std::size_t at = 0;
    while (at <= names.size()) {
        const std::size_t comma = std::min(names.find(',', at), names.size());
        const std::string name = names.substr(at, comma - at);
        j += std::string(j.size() > 1 ? "," : "") + JsonString(name) + ":" + JsonString(CaptionNamed(name));
        at = comma + 1;
    }
    std::string out;
    for (const char c : j + "}")
        out += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return out;
}

std::string Expanded(const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("{{", at);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find("}}", open);
        if (close == std::string::npos)
            throw std::runtime_error("an unclosed {{ in the template");
        out.append(text, at, open - at);
        const std::string key = text.substr(open + 2, close - open - 2);
        if (key.rfind("layout:", 0) == 0) {
            const std::string name = key.substr(7);
            if (name == kBeamQualityLayout.name) {
                out += BeamQualityBody();
            } else if (const FormLayout* f = FormNamed(name)) {
                out += Writer(*f).Controls();
            } else {
                throw std::runtime_error("no window named " + name);
            }
        } else if (key.rfind("size:", 0) == 0) {
            const FormLayout* f = FormNamed(key.substr(5));
            if (!f)
                throw std::runtime_error("no window named " + key.substr(5));
            out += Writer(*f).Size();
        } else if (key.rfind("texts:", 0) == 0) {
            out += CaptionsJson(key.substr(6));
        } else {
            out += Escaped(CaptionNamed(key));
        }
        at = close + 2;
    }
    out.append(text, at, std::string::npos);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pagehtml TEMPLATE OUT\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string html = Expanded(text.str());
        // Written under a temporary name first, so that an interrupted build leaves no half file.
        const std::filesystem::path out = argv[2];
        const std::filesystem::path temporary = out.string() + ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << html;
            file.close();
            if (!file)
                throw std::runtime_error("cannot write " + temporary.string());
        }
        std::filesystem::rename(temporary, out);
    } catch (const std::exception& e) {
        std::cerr << "pagehtml: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
