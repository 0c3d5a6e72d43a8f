/*
 * Turns manifest text into picture and sound recipes, or into one error that names its source and
 * line. parseAll cuts each part into logical lines, stores definitions and hands other lines to an
 * entry function. That function splits off the name and the words before the colon, expands '@'
 * uses, sorts each piece into arguments and settings, and builds a shape or layer from them
 * through tables of setters. Errors are thrown from any depth and caught in parseAll, which then
 * drops the items read so far. A definition has to come before its first use.
 */
#include "tools/assetgen/Manifest.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace assetgen {
namespace {

// Parsing unwinds to the entry's line through this; nothing of it leaves the file.
struct BadLine {
    // Holds the reason alone; the entry functions put the file name in front of it and parseAll
    // the source and line.
    std::string message;
};

// Never returns, so code after a check that calls it can rely on the checked condition.
[[noreturn]] void fail(std::string message) {
    throw BadLine{std::move(message)};
}

// An entry joined from one or more lines, with the number of the first of them for error messages.
struct LogicalLine {
    std::string text;
    int line = 0;
};

// The carriage return is trimmed too, so text with Windows line ends reads the same. The result is
// a view into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Joins lines ending in a backslash and drops blank and comment lines.
std::vector<LogicalLine> logicalLines(std::string_view text) {
    std::vector<LogicalLine> out;
    std::string pending;
    int pendingLine = 0;
    int number = 0;
    size_t pos = 0;
    // With <=, text that ends in a newline gets one more round with an empty line. That line is
    // dropped, or it ends an entry still waiting for its continuation.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = trim(text.substr(pos, end - pos));
        ++number;
        pos = end + 1;
        // Blank and comment lines are skipped only while no entry is open. After a backslash, a
        // line that starts with # is joined as text and a blank line ends the entry.
        if (pending.empty() && (raw.empty() || raw.front() == '#'))
            continue;
        if (pending.empty())
            pendingLine = number;
        bool continues = !raw.empty() && raw.back() == '\\';
        if (continues)
            raw.remove_suffix(1);
        pending += raw;
        // The space keeps the words of joined lines apart. It also makes pending non-empty, which
        // is how the next round knows that an entry is open.
        pending += ' ';
        if (!continues) {
            out.push_back({std::string(trim(pending)), pendingLine});
            pending.clear();
        }
    }
    // Reached when the text ends in a backslash with no newline after it; the open entry still
    // counts.
    if (!pending.empty())
        out.push_back({std::string(trim(pending)), pendingLine});
    return out;
}

// The quoted mark tells the label "5" from the number 5. Without it a shape could not check that
// its text comes last.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits at blanks and tabs. A token that starts with a quote runs to the closing quote, with \n
// as a line break and a backslash before another character giving that character, so \" is a
// quote. An empty quoted text still makes a token.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        Token token;
        if (s[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                char c = s[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < s.size()) {
                    char e = s[i++];
                    token.text += e == 'n' ? '\n' : e;
                } else {
                    token.text += c;
                }
            }
            if (!closed)
                fail("unterminated quoted text");
        } else {
            // key="quoted value" stays one token.
            while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
                // Inside an unquoted token the quotes just protect blanks. They are dropped, the
                // token does not count as quoted, and a backslash has no special meaning: key="a
                // b" becomes key=a b.
                if (s[i] == '"') {
                    ++i;
                    while (i < s.size() && s[i] != '"')
                        token.text += s[i++];
                    if (i == s.size())
                        fail("unterminated quoted text");
                    ++i;
                } else {
                    token.text += s[i++];
                }
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Splits at `sep` outside quoted text.
std::vector<std::string> splitOutsideQuotes(std::string_view s, char sep) {
    // Quotes and backslashes stay in the parts because tokenize reads them later. Empty parts are
    // kept too: "a;;b" gives "a", "" and "b", and an empty input gives one empty part.
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' && (i == 0 || s[i - 1] != '\\'))
            quoted = !quoted;
        if (c == sep && !quoted) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

double number(std::string_view s, std::string_view what) {
    double value = 0;
    const char* first = s.data();
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (!s.empty() && s.front() == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    // The whole text has to be used up, so "12px" fails, and so does empty text. "inf" and "nan"
    // do parse, which is why the value must also be finite.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        fail(std::string(what) + ": '" + std::string(s) + "' is not a number");
    return value;
}

int whole(std::string_view s, std::string_view what) {
    double v = number(s, what);
    // Works on the value and not on the spelling: 3.0 and 1e3 pass, 2.5 does not. The limit of 1e9
    // keeps the cast to int in range.
    if (v != std::floor(v) || std::fabs(v) > 1e9)
        fail(std::string(what) + ": '" + std::string(s) + "' is not a whole number");
    return static_cast<int>(v);
}

Color color(std::string_view s) {
    auto bad = [&] { fail("'" + std::string(s) + "' is not a colour (#rgb, #rrggbb or #rrggbbaa)"); };
    if (s.empty() || s.front() != '#')
        bad();
    std::string_view hex = s.substr(1);
    // All digits are checked first, so the conversion in byte() below cannot fail. The cast
    // matters because isxdigit is undefined for negative values.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            bad();
    auto byte = [&](size_t at, size_t len) {
        unsigned v = 0;
        std::from_chars(hex.data() + at, hex.data() + at + len, v, 16);
        // Multiplying by 17 doubles a single hex digit: 8 becomes 136, which is 0x88. #f80 is
        // therefore the same colour as #ff8800.
        return len == 1 ? (v * 17) / 255.0 : v / 255.0;
    };
    Color c;
    if (hex.size() == 3) {
        c = {byte(0, 1), byte(1, 1), byte(2, 1), 1};
    } else if (hex.size() == 6 || hex.size() == 8) {
        // Alpha is read from the last two digits when there are eight, and is 1 otherwise.
        c = {byte(0, 2), byte(2, 2), byte(4, 2), hex.size() == 8 ? byte(6, 2) : 1};
    } else {
        bad();
    }
    return c;
}

// An empty part, such as the one after a trailing comma, fails in color().
std::vector<Color> colorList(std::string_view s) {
    std::vector<Color> out;
    for (const std::string& part : splitOutsideQuotes(s, ','))
        out.push_back(color(trim(part)));
    return out;
}

// Accepts "none", a colour or a named paint with its colours in brackets. A colour becomes a solid
// paint with one stop, while the bracketed kinds need two or more.
Paint paint(std::string_view s) {
    Paint p;
    if (s == "none")
        return p;
    if (!s.empty() && s.front() == '#') {
        p.kind = Paint::Kind::Solid;
        p.stops = {color(s)};
        return p;
    }
    static const std::map<std::string, Paint::Kind, std::less<>> kinds = {{"vgrad", Paint::Kind::Vertical},
                                                                          {"hgrad", Paint::Kind::Horizontal},
                                                                          {"radial", Paint::Kind::Radial},
                                                                          {"gloss", Paint::Kind::Gloss}};
    size_t open = s.find('(');
    auto kind = open == std::string_view::npos ? kinds.end() : kinds.find(s.substr(0, open));
    // back() is reached only when a bracket was found, so the text is not empty at that point.
    if (kind == kinds.end() || s.back() != ')')
        fail("'" + std::string(s) +
             "' is not a paint (none, #colour, vgrad(..), hgrad(..), radial(..), gloss(..))");
    p.kind = kind->second;
    // The 2 stands for both brackets: "vgrad(#fff,#000)" has 16 characters with the bracket at 5,
    // which leaves the 9 of "#fff,#000".
    p.stops = colorList(s.substr(open + 1, s.size() - open - 2));
    if (p.stops.size() < 2)
        fail(std::string(kind->first) + " needs at least two colours");
    return p;
}

// def NAME = body; @NAME a b puts the body in with $1, $2 replaced.
using Defs = std::map<std::string, std::string, std::less<>>;

// Returns plain text trimmed as a single piece, even when it is empty, so callers have to skip
// empty pieces. A use of a definition is filled in, split at ';', and each part is expanded again,
// so definitions can use others. With "def DOT = circle $1 $2 3", "@DOT 5 6" gives "circle 5 6 3".
std::vector<std::string> expand(std::string_view op, const Defs& defs, int depth = 0) {
    std::string_view t = trim(op);
    if (t.empty() || t.front() != '@')
        return {std::string(t)};
    // A definition that uses itself would otherwise recurse without end. Uses at depth 0 to 8
    // pass.
    if (depth > 8)
        fail("'@' definitions nest too deeply");
    std::vector<Token> tokens = tokenize(t.substr(1));
    if (tokens.empty())
        fail("'@' needs a definition name");
    auto def = defs.find(tokens[0].text);
    if (def == defs.end())
        fail("unknown definition '@" + tokens[0].text + "'");
    std::string body;
    const std::string& src = def->second;
    for (size_t i = 0; i < src.size(); ++i) {
        // Tokens[0] is the definition's name, so $1 is tokens[1] with no shift. One digit is read:
        // $12 means $1 followed by a 2.
        if (src[i] == '$' && i + 1 < src.size() && src[i + 1] >= '1' && src[i + 1] <= '9') {
            size_t arg = static_cast<size_t>(src[i + 1] - '0');
            if (arg >= tokens.size())
                fail("'@" + tokens[0].text + "' needs argument $" + std::to_string(arg));
            const Token& a = tokens[arg];
            // A quoted argument gets its quotes back, so that the blanks or ';' in a label like
            // "Ready; go" do not split it when the body is read again.
            body += a.quoted ? "\"" + a.text + "\"" : a.text;
            ++i;
        } else {
            body += src[i];
        }
    }
    std::vector<std::string> out;
    for (const std::string& part : splitOutsideQuotes(body, ';'))
        for (std::string& e : expand(part, defs, depth + 1))
            if (!e.empty())
                out.push_back(std::move(e));
    return out;
}

// A shape or layer cut into its name, positional arguments and settings. The settings stay a list
// in written order, so that applyKeys can still see a key given twice.
struct Op {
    std::string kind;
    std::vector<Token> args;
    std::vector<std::pair<std::string, std::string>> keys;
};

Op splitOp(std::string_view text) {
    std::vector<Token> tokens = tokenize(text);
    Op op;
    // The callers skip empty text, so there is a first token.
    op.kind = tokens.at(0).text;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // A quoted token is never a setting, so the label "a=b" stays an argument. Other tokens
        // split at their first '=', and the value may hold more of them.
        size_t eq = t.quoted ? std::string::npos : t.text.find('=');
        if (eq != std::string::npos)
            op.keys.emplace_back(t.text.substr(0, eq), t.text.substr(eq + 1));
        else
            op.args.push_back(t);
    }
    return op;
}

// Maps a setting's name to the function that converts its text and stores it in the target.
template <typename T>
using KeySetters = std::map<std::string, std::function<void(T&, const std::string&)>, std::less<>>;

// Applies the settings in written order, looking in the kind's own table before the common one. A
// setter may fail halfway through the list; the throw then discards the target along with what was
// already set.
template <typename T>
void applyKeys(T& target, const Op& op, const KeySetters<T>& common, const KeySetters<T>& own) {
    std::set<std::string> seen;
    for (const auto& [key, value] : op.keys) {
        if (!seen.insert(key).second)
            fail(op.kind + ": '" + key + "' given twice");
        auto it = own.find(key);
        if (it == own.end())
            it = common.find(key);
        if (it == common.end()) {
            std::string known;
            // Both tables are listed, the kind's own keys first, so the message shows what this
            // kind accepts.
            for (const auto* table : {&own, &common})
                for (const auto& entry : *table)
                    known += (known.empty() ? "" : ", ") + entry.first;
            fail(op.kind + ": unknown setting '" + key + "' (known: " + known + ")");
        }
        it->second(target, value);
    }
}

// What parseShape needs to check the arguments. minArgs is the exact count, except with
// variadicPairs, where it is the least and the count has to be even. usage goes into the error
// messages.
struct ShapeInfo {
    ShapeKind kind;
    int minArgs;
    bool variadicPairs;
    bool needsText;
    const char* usage;
};

// Built at the first call and kept. The map is sorted, so the error for an unknown shape lists the
// names in alphabetical order.
const std::map<std::string, ShapeInfo, std::less<>>& shapeTable() {
    static const std::map<std::string, ShapeInfo, std::less<>> table = {
        {"rect", {ShapeKind::Rect, 4, false, false, "cx cy w h"}},
        {"circle", {ShapeKind::Circle, 3, false, false, "cx cy r"}},
        {"ellipse", {ShapeKind::Ellipse, 4, false, false, "cx cy rx ry"}},
        {"ring", {ShapeKind::Ring, 4, false, false, "cx cy outer inner"}},
        {"star", {ShapeKind::Star, 5, false, false, "cx cy points outer inner"}},
        {"poly", {ShapeKind::Poly, 6, true, false, "x1 y1 x2 y2 x3 y3 ..."}},
        {"line", {ShapeKind::Line, 4, true, false, "x1 y1 x2 y2 ..."}},
        {"arc", {ShapeKind::Arc, 5, false, false, "cx cy r from to"}},
        {"arrow", {ShapeKind::Arrow, 4, false, false, "x1 y1 x2 y2"}},
        {"hand", {ShapeKind::Hand, 3, false, false, "cx cy size"}},
        {"text", {ShapeKind::Text, 3, false, true, "cx cy size \"label\""}},
        {"sprinkles", {ShapeKind::Sprinkles, 5, false, false, "cx cy rx ry count"}},
        {"dots", {ShapeKind::Dots, 6, false, false, "cx cy w h spacing r"}},
        {"checker", {ShapeKind::Checker, 5, false, false, "cx cy w h cell"}},
        {"rays", {ShapeKind::Rays, 4, false, false, "cx cy r count"}},
    };
    return table;
}

const KeySetters<Shape>& commonShapeKeys() {
    static const KeySetters<Shape> keys = {
        {"fill", [](Shape& s, const std::string& v) { s.fill = paint(v); }},
        {"stroke",
         [](Shape& s, const std::string& v) {
             // "none" turns off the outline that lines and arcs start with and leaves the stored
             // colour alone.
             s.hasStroke = v != "none";
             if (s.hasStroke)
                 s.stroke = color(v);
         }},
        {"width", [](Shape& s, const std::string& v) { s.width = number(v, "width"); }},
        {"alpha", [](Shape& s, const std::string& v) { s.alpha = number(v, "alpha"); }},
        {"rot", [](Shape& s, const std::string& v) { s.rotate = number(v, "rot"); }},
        {"squash", [](Shape& s, const std::string& v) { s.squash = number(v, "squash"); }},
        {"op",
         [](Shape& s, const std::string& v) {
             if (v != "clear" && v != "over")
                 fail("op: '" + v + "' is neither clear nor over");
             s.clear = v == "clear";
         }},
        {"shadow",
         [](Shape& s, const std::string& v) {
             std::vector<std::string> parts = splitOutsideQuotes(v, ',');
             // For example "2,-2,#00000080" gives dx 2, dy -2 and a half-transparent black.
             if (parts.size() != 3)
                 fail("shadow: expected dx,dy,#colour");
             s.hasShadow = true;
             s.shadow = {number(parts[0], "shadow dx"), number(parts[1], "shadow dy"), color(parts[2])};
         }},
    };
    return keys;
}

// Settings that just some kinds accept. The empty table for the other kinds is static as well,
// because a reference to it is returned.
const KeySetters<Shape>& ownShapeKeys(ShapeKind kind) {
    static const KeySetters<Shape> none;
    static const std::map<ShapeKind, KeySetters<Shape>> table = {
        {ShapeKind::Rect, {{"r", [](Shape& s, const std::string& v) { s.corner = number(v, "r"); }}}},
        {ShapeKind::Arc, {{"head", [](Shape& s, const std::string& v) { s.head = number(v, "head"); }}}},
        {ShapeKind::Arrow,
         {{"head", [](Shape& s, const std::string& v) { s.head = number(v, "head"); }},
          {"shaft", [](Shape& s, const std::string& v) { s.shaft = number(v, "shaft"); }}}},
        {ShapeKind::Text,
         {{"maxw", [](Shape& s, const std::string& v) { s.maxWidth = number(v, "maxw"); }},
          {"bold", [](Shape& s, const std::string& v) { s.bold = whole(v, "bold") != 0; }}}},
        {ShapeKind::Sprinkles,
         {{"inner", [](Shape& s, const std::string& v) { s.inner = number(v, "inner"); }},
          {"len", [](Shape& s, const std::string& v) { s.length = number(v, "len"); }},
          {"thick", [](Shape& s, const std::string& v) { s.thickness = number(v, "thick"); }},
          {"seed",
           [](Shape& s, const std::string& v) { s.seed = static_cast<std::uint32_t>(whole(v, "seed")); }},
          {"colors", [](Shape& s, const std::string& v) { s.palette = colorList(v); }}}},
        {ShapeKind::Checker, {{"alt", [](Shape& s, const std::string& v) { s.alt = color(v); }}}},
        {ShapeKind::Rays, {{"inner", [](Shape& s, const std::string& v) { s.inner = number(v, "inner"); }}}},
    };
    auto it = table.find(kind);
    return it == table.end() ? none : it->second;
}

// The order matters: positional arguments first, then the defaults of the kind, then the settings
// that may replace them, and the range checks last, on the final values.
Shape parseShape(const Op& op) {
    auto info = shapeTable().find(op.kind);
    if (info == shapeTable().end()) {
        std::string known;
        for (const auto& entry : shapeTable())
            known += (known.empty() ? "" : ", ") + entry.first;
        fail("unknown shape '" + op.kind + "' (known: " + known + ")");
    }
    const ShapeInfo& si = info->second;
    Shape s;
    s.kind = si.kind;
    std::vector<Token> args = op.args;
    // The label has to be the last positional argument. It is taken off so that whatever remains
    // must be numbers.
    if (si.needsText) {
        if (args.empty() || !args.back().quoted)
            fail(op.kind + " needs " + si.usage);
        s.text = args.back().text;
        args.pop_back();
    }
    for (const Token& a : args) {
        if (a.quoted)
            fail(op.kind + ": unexpected text \"" + a.text + "\" (needs " + si.usage + ")");
        s.args.push_back(number(a.text, op.kind));
    }
    int n = static_cast<int>(s.args.size());
    // A poly takes 6, 8, 10 and so on; with 7 numbers the last x would have no y.
    bool countOk = si.variadicPairs ? (n >= si.minArgs && n % 2 == 0) : n == si.minArgs;
    if (!countOk)
        fail(op.kind + " needs " + std::string(si.variadicPairs ? "at least " : "") +
             std::to_string(si.minArgs) + " numbers (" + si.usage + "), got " + std::to_string(n));
    // Lines and arcs start with an outline 2 wide and no fill set here, other kinds with a solid
    // fill. This has to come before applyKeys, or it would overwrite what the entry asks for.
    if (s.kind == ShapeKind::Line || s.kind == ShapeKind::Arc) {
        s.hasStroke = true;
        s.width = 2;
    } else {
        s.fill.kind = Paint::Kind::Solid;
        s.fill.stops = {Color{}};
    }
    applyKeys(s, op, commonShapeKeys(), ownShapeKeys(s.kind));
    // The positions follow the usage texts in shapeTable: for "cx cy outer inner", args[2] is the
    // outer radius and args[3] the inner. A change to a shape's argument order has to be made here
    // too.
    switch (s.kind) {
    case ShapeKind::Ring:
        if (s.args[3] <= 0 || s.args[3] >= s.args[2])
            fail("ring: inner radius must be above 0 and below the outer radius");
        break;
    case ShapeKind::Star:
        if (s.args[2] < 3 || s.args[2] != std::floor(s.args[2]))
            fail("star: points must be a whole number of at least 3");
        break;
    case ShapeKind::Sprinkles:
    case ShapeKind::Rays:
        // Rays have their count at args[3], sprinkles at args[4] because they take two radii.
        if (s.args[s.kind == ShapeKind::Rays ? 3 : 4] < 1 ||
            s.args[s.kind == ShapeKind::Rays ? 3 : 4] > 10000)
            fail(op.kind + ": count must be between 1 and 10000");
        break;
    case ShapeKind::Dots:
    case ShapeKind::Checker:
        if (s.args[4] <= 0)
            fail(op.kind + ": spacing must be above 0");
        break;
    default:
        break;
    }
    if (s.alpha < 0 || s.alpha > 1)
        fail(op.kind + ": alpha must be between 0 and 1");
    return s;
}

// The part before the colon as name and further words, and the part after it unsplit.
struct Header {
    std::string name;
    std::vector<Token> rest;
    std::string body;
};

Header splitEntry(const std::string& text, const char* usage) {
    std::vector<std::string> halves = splitOutsideQuotes(text, ':');
    if (halves.size() < 2)
        fail(std::string("expected \"") + usage + "\" (no ':' found)");
    // Only the first colon outside quotes divides the entry. Later ones go back into the body
    // where they stood.
    std::string body = halves[1];
    for (size_t i = 2; i < halves.size(); ++i)
        body += ":" + halves[i];
    std::vector<Token> tokens = tokenize(halves[0]);
    if (tokens.empty())
        fail(std::string("expected \"") + usage + "\" (no file name)");
    Header h{tokens[0].text, {tokens.begin() + 1, tokens.end()}, body};
    if (h.name.find('/') != std::string::npos || h.name.find('.') == std::string::npos)
        fail("'" + h.name + "' is not a plain file name with an extension");
    return h;
}

bool readDef(const std::string& text, Defs& defs) {
    if (text.rfind("def ", 0) != 0)
        return false;
    // The first '=' ends the name, and the body may hold more, as in fill=#fff. If the one after
    // the name is forgotten, a setting's '=' is found instead, and the name then contains a blank
    // and is refused.
    size_t eq = text.find('=');
    if (eq == std::string::npos)
        fail("expected \"def NAME = shapes\"");
    std::string name(trim(std::string_view(text).substr(4, eq - 4)));
    if (name.empty() || name.find(' ') != std::string::npos)
        fail("def needs one word as its name");
    // A second definition of the same name replaces the first for the entries after it; those
    // already read were expanded with the old one. The body is not checked until it is used.
    defs[name] = std::string(trim(std::string_view(text).substr(eq + 1)));
    return true;
}

// Parts are read in order as one manifest: a def or a name of an earlier part holds in the later.
template <typename T, typename Entry>
Parsed<T> parseAll(const std::vector<ManifestPart>& parts, Entry entry) {
    Parsed<T> result;
    Defs defs;
    std::set<std::string> names;
    for (const ManifestPart& part : parts) {
        for (const LogicalLine& line : logicalLines(part.text)) {
            try {
                if (readDef(line.text, defs))
                    continue;
                T item = entry(line.text, defs);
                item.line = line.line;
                item.source = part.source;
                // The set lives outside the loop over the parts, so a name used in an earlier part
                // is refused as well.
                if (!names.insert(item.name).second)
                    fail("'" + item.name + "' is listed twice");
                result.items.push_back(std::move(item));
            } catch (const BadLine& bad) {
                // Line numbers count from 1 within each part, so the part's source has to go with
                // them.
                result.error = part.source + ":" + std::to_string(line.line) + ": " + bad.message;
                // Reading stops at the first bad line. The items are cleared so that a caller
                // cannot go on with half a manifest.
                result.items.clear();
                return result;
            }
        }
    }
    return result;
}

PictureRecipe pictureEntry(const std::string& text, const Defs& defs) {
    Header h = splitEntry(text, "NAME WIDTH HEIGHT: shapes");
    PictureRecipe p;
    p.name = h.name;
    // Errors from here on get the picture's name before they travel on, so the full text reads
    // like "test:1: 'b.png': no shapes".
    try {
        if (h.rest.size() != 2)
            fail("expected \"NAME WIDTH HEIGHT: shapes\"");
        p.width = whole(h.rest[0].text, "width");
        p.height = whole(h.rest[1].text, "height");
        if (p.width < 1 || p.height < 1 || p.width > maxPictureSide || p.height > maxPictureSide)
            fail("size " + std::to_string(p.width) + " x " + std::to_string(p.height) + " is outside 1.." +
                 std::to_string(maxPictureSide));
        // Split at ';' first, then expanded, because one use of a definition can yield several
        // shapes. Empty pieces are skipped, so a trailing ';' does no harm.
        for (const std::string& part : splitOutsideQuotes(h.body, ';'))
            for (const std::string& op : expand(part, defs))
                if (!op.empty())
                    p.shapes.push_back(parseShape(splitOp(op)));
        if (p.shapes.empty())
            fail("no shapes");
    } catch (const BadLine& bad) {
        fail("'" + p.name + "': " + bad.message);
    }
    return p;
}

double noteFrequency(std::string_view n) {
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (n.size() < 2 || n[0] < 'A' || n[0] > 'G')
        fail("'" + std::string(n) + "' is not a note (like C5, F#4, Bb3 or - for a rest)");
    int semi = semis[n[0] - 'A'];
    size_t i = 1;
    // n has two or more characters here, so n[1] exists. A note is a capital letter, which keeps B
    // apart from the b that lowers: Bb3 is B lowered by one.
    if (n[i] == '#') {
        ++semi;
        ++i;
    } else if (n[i] == 'b') {
        --semi;
        ++i;
    }
    int octave = whole(n.substr(i), "octave");
    // MIDI numbering, where A4 is 12 * 5 + 9 = 69 and gives 440 Hz. C5 is 12 * 6 + 0 = 72, three
    // semitones higher, about 523.25 Hz.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Reads blank-separated notes, each with an optional length in beats: "C5:0.5 -:2" is half a beat
// of C5 and two beats of rest.
std::vector<Note> melody(const std::string& text) {
    std::vector<Note> notes;
    for (const Token& t : tokenize(text)) {
        std::string_view s = t.text;
        Note note;
        size_t colon = s.find(':');
        if (colon != std::string_view::npos) {
            note.beats = number(s.substr(colon + 1), "beats");
            s = s.substr(0, colon);
        }
        if (note.beats <= 0)
            fail("a note must last more than 0 beats");
        // A frequency of 0 marks a rest.
        note.freq = s == "-" ? 0 : noteFrequency(s);
        notes.push_back(note);
    }
    if (notes.empty())
        fail("notes: the melody is empty");
    return notes;
}

Wave wave(const std::string& v) {
    static const std::map<std::string, Wave, std::less<>> waves = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw}};
    auto it = waves.find(v);
    if (it == waves.end())
        fail("wave: '" + v + "' is not one of sine, triangle, square, saw");
    return it->second;
}

const KeySetters<Layer>& layerKeys(LayerKind kind) {
    using S = KeySetters<Layer>::mapped_type;
    // Makes a setter for one numeric field. It captures the member pointer and the name by value
    // because the table keeps the setter long after this call.
    auto num = [](double Layer::*field, const char* name) -> S {
        return [field, name](Layer& l, const std::string& v) { l.*field = number(v, name); };
    };
    auto integer = [](int Layer::*field, const char* name) -> S {
        return [field, name](Layer& l, const std::string& v) { l.*field = whole(v, name); };
    };
    static const S gain = num(&Layer::gain, "gain"), attack = num(&Layer::attack, "attack"),
                   release = num(&Layer::release, "release"), decay = num(&Layer::decay, "decay"),
                   waveKey = [](Layer&l, const std::string&v) { l.wave = wave(v); };
    // The same key can mean different things: "rate" is a whole number in Layer::rate for a voice,
    // but sets Layer::density for claps.
    static const std::map<LayerKind, KeySetters<Layer>> table = {
        {LayerKind::Tone,
         {{"f", num(&Layer::freq, "f")},
          {"to", num(&Layer::freqTo, "to")},
          {"vib", num(&Layer::vibratoRate, "vib")},
          {"vibdepth", num(&Layer::vibratoDepth, "vibdepth")},
          {"gain", gain},
          {"attack", attack},
          {"release", release},
          {"decay", decay},
          {"wave", waveKey}}},
        {LayerKind::Noise,
         {{"lp", num(&Layer::lowpass, "lp")},
          {"lpto", num(&Layer::lowpassTo, "lpto")},
          {"hp", num(&Layer::highpass, "hp")},
          {"gain", gain},
          {"attack", attack},
          {"release", release},
          {"decay", decay}}},
        {LayerKind::Notes,
         {{"beat", num(&Layer::beat, "beat")},
          {"legato", num(&Layer::legato, "legato")},
          {"gain", gain},
          {"attack", attack},
          {"release", release},
          {"decay", decay},
          {"wave", waveKey}}},
        {LayerKind::Voice,
         {{"pitch", integer(&Layer::pitch, "pitch")},
          {"rate", integer(&Layer::rate, "rate")},
          {"range", integer(&Layer::range, "range")},
          {"variant", [](Layer& l, const std::string& v) { l.variant = v; }},
          {"gain", gain}}},
        {LayerKind::Claps,
         {{"rate", num(&Layer::density, "rate")},
          {"seed",
           [](Layer& l, const std::string& v) { l.seed = static_cast<std::uint32_t>(whole(v, "seed")); }},
          {"gain", gain}}},
    };
    return table.at(kind);
}

// Layers with text take a start and a quoted text, the others a start and a duration. A melody
// gets its duration from its notes, and a voice is left without one.
Layer parseLayer(const Op& op) {
    struct LayerInfo {
        LayerKind kind;
        bool textual;
        const char* usage;
    };
    static const std::map<std::string, LayerInfo, std::less<>> kinds = {
        {"tone", {LayerKind::Tone, false, "start duration"}},
        {"noise", {LayerKind::Noise, false, "start duration"}},
        {"notes", {LayerKind::Notes, true, "start \"melody\""}},
        {"voice", {LayerKind::Voice, true, "start \"words\""}},
        {"claps", {LayerKind::Claps, false, "start duration"}},
    };
    auto info = kinds.find(op.kind);
    if (info == kinds.end())
        fail("unknown layer '" + op.kind + "' (known: claps, noise, notes, tone, voice)");
    Layer l;
    l.kind = info->second.kind;
    const std::vector<Token>& a = op.args;
    bool shapeOk = info->second.textual ? (a.size() == 2 && !a[0].quoted && a[1].quoted)
                                        : (a.size() == 2 && !a[0].quoted && !a[1].quoted);
    if (!shapeOk)
        fail(op.kind + " needs " + info->second.usage);
    l.start = number(a[0].text, "start");
    if (info->second.textual)
        l.text = a[1].text;
    else
        l.duration = number(a[1].text, "duration");
    // Layers have no common table; keys that several kinds share are repeated in the table of
    // each.
    static const KeySetters<Layer> noCommon;
    applyKeys(l, op, noCommon, layerKeys(l.kind));
    // Comes after applyKeys because the length depends on the beat setting: two notes of one beat
    // at beat=0.1 last 0.2 s.
    if (l.kind == LayerKind::Notes) {
        l.notes = melody(l.text);
        double beats = 0;
        for (const Note& n : l.notes)
            beats += n.beats;
        l.duration = beats * l.beat;
    }
    if (l.start < 0)
        fail(op.kind + ": start must not be negative");
    if (!info->second.textual && l.duration <= 0)
        fail(op.kind + ": duration must be above 0");
    if (l.kind == LayerKind::Voice && l.text.empty())
        fail("voice: no words to say");
    return l;
}

SoundRecipe soundEntry(const std::string& text, const Defs& defs) {
    Header h = splitEntry(text, "NAME DURATION: layers");
    SoundRecipe s;
    s.name = h.name;
    try {
        if (h.rest.empty())
            fail("expected \"NAME DURATION: layers\" (DURATION in seconds or auto)");
        s.duration = h.rest[0].text == "auto" ? 0 : number(h.rest[0].text, "duration");
        // A duration of 0 stands for auto from here on, so a written 0 is refused and cannot be
        // mistaken for it.
        if (h.rest[0].text != "auto" && s.duration <= 0)
            fail("duration must be above 0 or auto");
        for (size_t i = 1; i < h.rest.size(); ++i) {
            const std::string& t = h.rest[i].text;
            size_t eq = t.find('=');
            // For a word without '=', substr(0, npos) makes the whole word the key and the value
            // stays empty. That is enough for "loop", while a bare "level" or "kbps" fails as a
            // number.
            std::string key = t.substr(0, eq), value = eq == std::string::npos ? "" : t.substr(eq + 1);
            if (key == "level")
                s.level = number(value, "level");
            else if (key == "kbps")
                s.kbps = whole(value, "kbps");
            else if (key == "loop")
                s.loop = true;
            else
                fail("unknown sound setting '" + t + "' (known: level, kbps, loop)");
        }
        // Checked after the settings are read, because loop may stand anywhere among them.
        if (s.loop && s.duration == 0)
            fail("a loop needs a fixed duration");
        for (const std::string& part : splitOutsideQuotes(h.body, ';'))
            for (const std::string& op : expand(part, defs))
                if (!op.empty())
                    s.layers.push_back(parseLayer(splitOp(op)));
        if (s.layers.empty())
            fail("no layers");
    } catch (const BadLine& bad) {
        fail("'" + s.name + "': " + bad.message);
    }
    return s;
}

} // namespace

Parsed<PictureRecipe> parsePictures(const std::vector<ManifestPart>& parts) {
    return parseAll<PictureRecipe>(parts, pictureEntry);
}

// A single text is a manifest of one part, so definitions and names do not carry over from one
// call to the next.
Parsed<PictureRecipe> parsePictures(std::string_view text, std::string_view source) {
    return parsePictures({{text, std::string(source)}});
}

Parsed<SoundRecipe> parseSounds(const std::vector<ManifestPart>& parts) {
    return parseAll<SoundRecipe>(parts, soundEntry);
}

Parsed<SoundRecipe> parseSounds(std::string_view text, std::string_view source) {
    return parseSounds({{text, std::string(source)}});
}

} // namespace assetgen
