/*
 * Builds a SkeletonData from JSON text and an atlas that is already parsed, turning the names in
 * the file into indices as it goes. The order of reading matters: slots look up bones, the skin
 * looks up slots and atlas regions, setup pictures need the skin, and animations look up bones,
 * slots and attachments. Lengths are multiplied by the scale on the way in, so posing needs no
 * scale of its own. The first problem throws out of whichever reader met it, and parseSkeletonData
 * logs it and returns nothing, so half-built data does not reach the caller.
 */
#include "engine/nodes/SkeletonData.h"

#include "engine/system/Json.h"
#include "engine/system/Log.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

constexpr const char* kTag = "Skeleton";

using Json = rapidjson::Value;

// Parsing unwinds to parseSkeletonData through this; nothing of it leaves the file.
struct Malformed {
    std::string message;
};

// Does not return, so the code after a check can use the value without an else branch.
[[noreturn]] void fail(std::string message) {
    throw Malformed{std::move(message)};
}

// The result points into the parsed document and must not outlive it. `object` has to be a JSON
// object already, since rapidjson asserts when FindMember is called on another type; that is why
// the readers call object() on a value first.
const Json& member(const Json& object, const char* key, const std::string& where) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        fail(where + ": no \"" + key + "\"");
    return it->value;
}

// Null means the key is absent. A key whose value is JSON null counts as present, so number() and
// text() reject it instead of falling back.
const Json* optionalMember(const Json& object, const char* key) {
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const Json& object(const Json& value, const std::string& where) {
    if (!value.IsObject())
        fail(where + " is not an object");
    return value;
}

const Json& array(const Json& value, const std::string& where) {
    if (!value.IsArray())
        fail(where + " is not an array");
    return value;
}

float number(const Json& object, const char* key, float fallback, const std::string& where) {
    const Json* v = optionalMember(object, key);
    if (!v)
        return fallback;
    // A value of the wrong type fails even though a fallback exists; whole numbers such as 5 pass
    // as well as fractions.
    if (!v->IsNumber())
        fail(where + "." + key + " is not a number");
    return static_cast<float>(v->GetDouble());
}

std::string text(const Json& object, const char* key, const std::string& where) {
    const Json& v = member(object, key, where);
    if (!v.IsString())
        fail(where + "." + key + " is not text");
    // The length is passed along so that a name holding a zero character is not cut short there.
    return {v.GetString(), v.GetStringLength()};
}

// An absent key and an empty string give the same result, and the callers treat both as not given.
std::string optionalText(const Json& object, const char* key, const std::string& where) {
    return optionalMember(object, key) ? text(object, key, where) : std::string();
}

// "rrggbbaa" or "rrggbb".
Color4F color(const std::string& hex, const std::string& where) {
    // Checking length and digits first lets channel() ignore the result of from_chars. The cast is
    // needed because isxdigit is undefined for negative char values.
    if ((hex.size() != 8 && hex.size() != 6) || !std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        fail(where + ": colour '" + hex + "' is not rrggbbaa");
    // Reads two hex digits starting at `at`. For "ff8000", channel(2) reads "80", which is 128,
    // and gives 128 / 255, about 0.502; with six digits the alpha is 1.
    auto channel = [&](size_t at) {
        unsigned v = 0;
        std::from_chars(hex.data() + at, hex.data() + at + 2, v, 16);
        return static_cast<float>(v) / 255.0f;
    };
    return {channel(0), channel(2), channel(4), hex.size() == 8 ? channel(6) : 1.0f};
}

std::string name(const Json& v) {
    return {v.GetString(), v.GetStringLength()};
}

void readBones(SkeletonData& data, const Json& root) {
    const Json& bones = array(member(root, "bones", "skeleton"), "bones");
    if (bones.Empty())
        fail("bones: none");
    for (const Json& b : bones.GetArray()) {
        // Errors name the bone by its index until its name has been read.
        std::string where = "bone " + std::to_string(data.bones.size());
        object(b, where);
        SkeletonBone bone;
        bone.name = text(b, "name", where);
        where = "bone " + bone.name;
        if (data.findBone(bone.name) >= 0)
            fail(where + " appears twice");
        if (optionalMember(b, "parent")) {
            std::string parent = text(b, "parent", where);
            // The search sees just the bones stored so far, so a bone that names itself or a later
            // one as parent fails here. worldTransforms relies on this order to finish in a single
            // pass.
            bone.parent = data.findBone(parent);
            if (bone.parent < 0)
                fail(where + ": parent " + parent + " is not an earlier bone");
        }
        // Positions take the skeleton scale, while degrees and scale factors stay as written. With
        // a scale of 0.5, an x of 40 is stored as 20 and a rotation of 90 stays 90.
        bone.setup = {number(b, "x", 0, where) * data.scale, number(b, "y", 0, where) * data.scale,
                      number(b, "rotation", 0, where), number(b, "scaleX", 1, where),
                      number(b, "scaleY", 1, where)};
        bone.length = number(b, "length", 0, where) * data.scale;
        data.bones.push_back(std::move(bone));
    }
}

void readSlots(SkeletonData& data, const Json& root, std::vector<std::string>& setupNames) {
    const Json* slots = optionalMember(root, "slots");
    if (!slots)
        return;
    for (const Json& s : array(*slots, "slots").GetArray()) {
        std::string where = "slot " + std::to_string(data.slots.size());
        object(s, where);
        SkeletonSlot slot;
        slot.name = text(s, "name", where);
        where = "slot " + slot.name;
        if (data.findSlot(slot.name) >= 0)
            fail(where + " appears twice");
        std::string bone = text(s, "bone", where);
        slot.bone = data.findBone(bone);
        if (slot.bone < 0)
            fail(where + ": no bone " + bone);
        if (optionalMember(s, "color"))
            slot.color = color(text(s, "color", where), where);
        // Gets one entry per slot, empty or not, so that its indices match data.slots. The names
        // cannot be resolved yet, because the attachments arrive with the skin.
        setupNames.push_back(optionalText(s, "attachment", where));
        data.slots.push_back(std::move(slot));
    }
    // One draw of the whole skeleton must stay within the renderer's 65536 vertices, four a slot.
    if (data.slots.size() > 65536 / 4)
        fail("slots: more than 16384");
}

void readSkin(SkeletonData& data, const Json& root) {
    const Json* skins = optionalMember(root, "skins");
    if (!skins)
        return;
    // The "default" skin is the one that is read; once "skins" is present, it must be there.
    const Json& skin = object(member(object(*skins, "skins"), "default", "skins"), "skins.default");
    for (const auto& entry : skin.GetObject()) {
        std::string slotName = name(entry.name);
        int slot = data.findSlot(slotName);
        if (slot < 0)
            fail("skins.default: no slot " + slotName);
        for (const auto& a : object(entry.value, "skin of slot " + slotName).GetObject()) {
            SkeletonAttachment attachment;
            attachment.name = name(a.name);
            std::string where = "attachment " + attachment.name + " of slot " + slotName;
            object(a.value, where);
            std::string type = optionalText(a.value, "type", where);
            if (!type.empty() && type != "region")
                fail(where + ": type " + type + " is not a region");
            // An attachment may go by one name in its slot and show a region of another name;
            // without a "name" of its own it uses the region called like itself.
            std::string region = optionalText(a.value, "name", where);
            if (region.empty())
                region = attachment.name;
            attachment.region = data.atlas.findRegion(region);
            if (attachment.region < 0)
                fail(where + ": the atlas has no region " + region);
            attachment.x = number(a.value, "x", 0, where) * data.scale;
            attachment.y = number(a.value, "y", 0, where) * data.scale;
            attachment.rotation = number(a.value, "rotation", 0, where);
            attachment.scaleX = number(a.value, "scaleX", 1, where);
            attachment.scaleY = number(a.value, "scaleY", 1, where);
            // The picture's own size unless the skeleton says otherwise.
            const SkeletonRegion& r = data.atlas.regions[static_cast<size_t>(attachment.region)];
            // A region 64 pixels wide at a scale of 0.5 gives a width of 32. A width stated in the
            // JSON is scaled the same way.
            attachment.width = number(a.value, "width", static_cast<float>(r.width), where) * data.scale;
            attachment.height = number(a.value, "height", static_cast<float>(r.height), where) * data.scale;
            data.slots[static_cast<size_t>(slot)].attachments.push_back(std::move(attachment));
        }
    }
}

// Keys must come in time order: a pose between two keys is only defined that way.
float keyTime(const Json& key, float previous, const std::string& where) {
    float time = number(key, "time", 0, where);
    // Equal times are allowed and make a jump: with keys at 0.5 and 0.5, sampling at 0.5 takes the
    // second. Times of 0.5 and then 0.4 fail.
    if (time < 0 || time < previous)
        fail(where + ": key times must start at 0 or later and not go back");
    return time;
}

void readBoneTimelines(SkeletonData& data, SkeletonAnimation& animation, const Json& bones,
                       const std::string& where) {
    // `fallback` is the value that leaves the setup pose as it is: 0 where pose() adds the key, 1
    // where it multiplies by it. A null `b` marks a property with a single value.
    static constexpr struct {
        const char* key;
        BoneProperty property;
        const char* a;
        const char* b;
        float fallback;
    } kProperties[] = {{"rotate", BoneProperty::Rotate, "angle", nullptr, 0},
                       {"translate", BoneProperty::Translate, "x", "y", 0},
                       {"scale", BoneProperty::Scale, "x", "y", 1}};
    for (const auto& entry : object(bones, where + ".bones").GetObject()) {
        std::string boneName = name(entry.name);
        int bone = data.findBone(boneName);
        if (bone < 0)
            fail(where + ": no bone " + boneName);
        std::string boneWhere = where + " bone " + boneName;
        for (const auto& property : object(entry.value, boneWhere).GetObject()) {
            std::string key = name(property.name);
            auto kind = std::find_if(std::begin(kProperties), std::end(kProperties),
                                     [&](const auto& p) { return key == p.key; });
            if (kind == std::end(kProperties))
                fail(boneWhere + ": timeline " + key + " is not rotate, translate or scale");
            std::string timelineWhere = boneWhere + " " + key;
            BoneTimeline timeline;
            timeline.bone = bone;
            timeline.property = kind->property;
            // Moves are lengths, so they follow the skeleton scale; turns and scales do not.
            float unit = kind->property == BoneProperty::Translate ? data.scale : 1.0f;
            for (const Json& k : array(property.value, timelineWhere).GetArray()) {
                object(k, timelineWhere);
                BoneTimeline::Key out;
                out.time = keyTime(k, timeline.keys.empty() ? 0 : timeline.keys.back().time, timelineWhere);
                // At a scale of 0.5, a translate x of 20 becomes 10, matching the setup position
                // it is added to, which was scaled in readBones.
                out.a = number(k, kind->a, kind->fallback, timelineWhere) * unit;
                if (kind->b)
                    out.b = number(k, kind->b, kind->fallback, timelineWhere) * unit;
                timeline.keys.push_back(out);
            }
            // Sampling reads a timeline's first key without checking that there is one.
            if (timeline.keys.empty())
                fail(timelineWhere + ": no keys");
            // The longest timeline decides, bones and slots alike: if they end at 0.8 and 1.2
            // seconds, the duration is 1.2.
            animation.duration = std::max(animation.duration, timeline.keys.back().time);
            animation.bones.push_back(std::move(timeline));
        }
    }
}

void readSlotTimelines(SkeletonData& data, SkeletonAnimation& animation, const Json& slots,
                       const std::string& where) {
    for (const auto& entry : object(slots, where + ".slots").GetObject()) {
        std::string slotName = name(entry.name);
        int slot = data.findSlot(slotName);
        if (slot < 0)
            fail(where + ": no slot " + slotName);
        std::string slotWhere = where + " slot " + slotName;
        for (const auto& property : object(entry.value, slotWhere).GetObject()) {
            if (name(property.name) != "attachment")
                fail(slotWhere + ": timeline " + name(property.name) + " is not attachment");
            AttachmentTimeline timeline;
            timeline.slot = slot;
            for (const Json& k : array(property.value, slotWhere).GetArray()) {
                object(k, slotWhere);
                AttachmentTimeline::Key out;
                out.time = keyTime(k, timeline.keys.empty() ? 0 : timeline.keys.back().time, slotWhere);
                // The name must be present even to hide the picture: an explicit null leaves the
                // key's attachment at -1, while a missing name is an error.
                const Json& shown = member(k, "name", slotWhere);
                if (shown.IsString()) {
                    // Looks in this slot's own attachments, so the skin must have been read
                    // before.
                    out.attachment = data.slots[static_cast<size_t>(slot)].findAttachment(name(shown));
                    if (out.attachment < 0)
                        fail(slotWhere + ": no attachment " + name(shown));
                } else if (!shown.IsNull()) {
                    fail(slotWhere + ": name is neither text nor null");
                }
                timeline.keys.push_back(out);
            }
            if (timeline.keys.empty())
                fail(slotWhere + ": no keys");
            animation.duration = std::max(animation.duration, timeline.keys.back().time);
            animation.slots.push_back(std::move(timeline));
        }
    }
}

void readAnimations(SkeletonData& data, const Json& root) {
    const Json* animations = optionalMember(root, "animations");
    if (!animations)
        return;
    // An animation with neither bones nor slots is accepted and has a duration of 0.
    for (const auto& entry : object(*animations, "animations").GetObject()) {
        SkeletonAnimation animation;
        animation.name = name(entry.name);
        std::string where = "animation " + animation.name;
        object(entry.value, where);
        if (const Json* bones = optionalMember(entry.value, "bones"))
            readBoneTimelines(data, animation, *bones, where);
        if (const Json* slots = optionalMember(entry.value, "slots"))
            readSlotTimelines(data, animation, *slots, where);
        data.animations.push_back(std::move(animation));
    }
}
} // namespace

// The -1 for a miss is also the value that means "show nothing", so the readers check for it
// before they keep the index; otherwise a misspelt name would quietly hide the slot.
int SkeletonSlot::findAttachment(std::string_view name) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Also serves as the duplicate test, since readBones calls it before storing the new bone.
int SkeletonData::findBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Points into `animations`, so the result is good for as long as this data lives and that vector
// is left unchanged.
const SkeletonAnimation* SkeletonData::findAnimation(std::string_view name) const {
    for (const auto& a : animations)
        if (a.name == name)
            return &a;
    return nullptr;
}
std::optional<SkeletonData> parseSkeletonData(std::string_view json, SkeletonAtlas atlas, float scale,
                                              const std::string& what) {
    rapidjson::Document doc;
    if (!parseJson(doc, json)) {
        // parseJson can fail without a parse error on record, and that case is reported as nesting
        // that is too deep.
        if (doc.HasParseError())
            log(kTag, "%s: not JSON (%s at byte %zu)", what.c_str(),
                rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        else
            log(kTag, "%s: nested deeper than %d", what.c_str(), kMaxJsonNesting);
        return std::nullopt;
    }
    SkeletonData data;
    data.atlas = std::move(atlas);
    // Must be set before the readers run, because they multiply lengths by data.scale.
    data.scale = scale;
    try {
        object(doc, "the skeleton");
        readBones(data, doc);
        std::vector<std::string> setupNames;
        readSlots(data, doc, setupNames);
        readSkin(data, doc);
        for (size_t i = 0; i < data.slots.size(); ++i) {
            // A slot that names no setup picture keeps its -1 and starts out showing nothing.
            if (setupNames[i].empty())
                continue;
            data.slots[i].setupAttachment = data.slots[i].findAttachment(setupNames[i]);
            if (data.slots[i].setupAttachment < 0)
                fail("slot " + data.slots[i].name + ": no attachment " + setupNames[i] +
                     " in the default skin");
        }
        // Comes last because attachment keys are resolved to indices into the finished slots.
        readAnimations(data, doc);
    } catch (const Malformed& e) {
        log(kTag, "%s: %s", what.c_str(), e.message.c_str());
        return std::nullopt;
    }
    return data;
}

} // namespace engine
