/*
 * Refuses deeply nested text with a flat scan of its brackets, so the recursive parser sees only
 * text that passed.
 */
#include "engine/system/Json.h"

namespace engine {

bool nestsWithin(std::string_view json, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : json) {
        if (inString) {
            // An escaped quote does not end the string, and brackets inside it are not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, [[]] passes and [[[]]] is refused.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool parseJson(rapidjson::Document& doc, std::string_view json, int maxNesting) {
    if (!nestsWithin(json, maxNesting))
        return false;
    doc.Parse(json.data(), json.size());
    return !doc.HasParseError();
}

} // namespace engine
