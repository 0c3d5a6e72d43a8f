/*
 * Builds the asset pack in two steps that meet in a record file. drawPack reads and checks both
 * manifests, turns each recipe into a job, runs the jobs on several threads and, only if all
 * succeed, records the names drawn. finishPack must come after it: it reads that record, adds the
 * hand-written copies, checks that each file exists and writes the final list. Both collect
 * problems as text and return an empty vector on success.
 */
#include "tools/assetgen/Pack.h"

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Mp3.h"
#include "tools/assetgen/Painter.h"
#include "tools/assetgen/Speech.h"
#include "tools/assetgen/Synth.h"
#include "tools/assetgen/WriteFile.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace assetgen {
namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so no line endings are translated. False means the file could not be
// opened and `text` is untouched; an empty file gives true with empty text.
bool readText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool needsSpeech(const std::vector<SoundRecipe>& sounds) {
    for (const SoundRecipe& s : sounds)
        for (const Layer& l : s.layers)
            if (l.kind == LayerKind::Voice)
                return true;
    return false;
}

// `cost` only ranks jobs against each other. `run` returns an empty string on success, otherwise
// the problem to report.
struct Job {
    double cost;
    std::function<std::string()> run;
};

// Reorders `jobs` in place and returns once all have run. A job that reports a problem does not
// stop the others, and problems are added in the order jobs finish, not in manifest order.
void runAll(std::vector<Job>& jobs, unsigned threads, std::vector<std::string>& problems) {
    // The longest first, so that no long job starts last.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });
    std::atomic<size_t> next{0};
    std::mutex mutex;
    auto worker = [&] {
        // fetch_add hands each index to exactly one worker, so no job runs twice and an idle
        // worker simply takes the next one.
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            std::string problem = jobs[i].run();
            if (!problem.empty()) {
                std::lock_guard lock(mutex);
                problems.push_back(std::move(problem));
            }
        }
    };
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread works too, so the pool holds one thread fewer: 8 threads for 3 jobs
    // become 3, two in the pool plus the caller. With no jobs the pool stays empty and worker()
    // returns at once.
    threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs.size()));
    // Declared last so that it is destroyed first: jthread joins in its destructor, while the
    // counter, mutex and worker the threads refer to still exist.
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
}

// A manifest is one file, or a folder of "*.txt" files read in name order as one.
bool readManifest(const fs::path& path, std::vector<std::string>& texts, std::vector<ManifestPart>& parts) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
            if (e.path().extension() == ".txt")
                files.push_back(e.path());
        // Directory iteration has no defined order, so sorting keeps the result the same on every
        // run. Names compare as text: "10.txt" comes before "2.txt".
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    if (ec || files.empty())
        return false;
    // Each part holds a view into `texts`, so the strings get their final places here, and the
    // parts are made only after all reading is done. The caller must keep `texts` alive and
    // unchanged while it uses the parts.
    texts.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (!readText(files[i], texts[i]))
            return false;
    for (size_t i = 0; i < files.size(); ++i)
        parts.push_back({texts[i], files[i].string()});
    return true;
}

} // namespace

std::vector<std::string> drawPack(const DrawOptions& options) {
    std::vector<std::string> problems;
    std::vector<std::string> pictureTexts, soundTexts;
    std::vector<ManifestPart> pictureParts, soundParts;
    if (!readManifest(options.pictures, pictureTexts, pictureParts))
        return {"cannot read " + options.pictures.string()};
    if (!readManifest(options.sounds, soundTexts, soundParts))
        return {"cannot read " + options.sounds.string()};
    // Both manifests are parsed before either error is reported, so one run can show a bad line
    // from each.
    Parsed<PictureRecipe> pictures = parsePictures(pictureParts);
    Parsed<SoundRecipe> sounds = parseSounds(soundParts);
    for (const std::string* e : {&pictures.error, &sounds.error})
        if (!e->empty())
            problems.push_back(*e);
    if (!problems.empty())
        return problems;

    // Pictures and sounds land in the same flat folder, where a shared name would make two jobs
    // write one file.
    std::set<std::string> names;
    for (const PictureRecipe& p : pictures.items)
        names.insert(p.name);
    for (const SoundRecipe& s : sounds.items)
        if (!names.insert(s.name).second)
            problems.push_back(s.source + ":" + std::to_string(s.line) + ": '" + s.name +
                               "' is also a picture");
    if (!problems.empty())
        return problems;

    std::error_code ec;
    fs::create_directories(options.out, ec);
    if (ec)
        return {"cannot create " + options.out.string() + ": " + ec.message()};
    // With the old record gone, a run whose jobs fail leaves none behind, and finishPack stops
    // instead of accepting names from an earlier run.
    fs::remove(options.record, ec);

    // Created only when some layer is a Voice; otherwise the sound jobs hand renderSound a null
    // pointer.
    std::unique_ptr<Speech> speech;
    if (needsSpeech(sounds.items))
        speech = std::make_unique<Speech>();

    // The jobs capture recipes, options and `speech` by reference, so none of these may move or
    // change until runAll returns. Costs are in pixels: a 512x512 picture counts 262144, a 3
    // second sound 3000000, and a sound with duration 0 is taken as 2 seconds.
    std::vector<Job> jobs;
    for (const PictureRecipe& p : pictures.items)
        jobs.push_back({static_cast<double>(p.width) * p.height, [&options, &p] {
                            Surface surface = drawPicture(p);
                            std::string problem =
                                writePicture(surface.get(), (options.out / p.name).string());
                            return problem.empty() ? problem : p.name + ": " + problem;
                        }});
    for (const SoundRecipe& s : sounds.items)
        // Encoding outweighs drawing by far; a second of sound costs about a screenful of pixels.
        jobs.push_back({(s.duration > 0 ? s.duration : 2.0) * 1e6, [&options, &s, &speech] {
                            std::string problem;
                            std::vector<float> samples = renderSound(s, speech.get(), problem);
                            std::vector<unsigned char> mp3;
                            if (problem.empty())
                                mp3 = encodeMp3(samples, soundRate, s.kbps, problem);
                            if (problem.empty() && !writeBytes(options.out / s.name, mp3))
                                problem = "cannot write " + (options.out / s.name).string();
                            return problem.empty() ? problem : s.name + ": " + problem;
                        }});
    runAll(jobs, options.threads, problems);
    // Must wait for runAll, which returns only after its threads have ended, so no job is still
    // drawing.
    releaseFontCaches();
    if (!problems.empty())
        return problems;

    std::ofstream record(options.record, std::ios::trunc);
    for (const PictureRecipe& p : pictures.items)
        record << p.name << '\n';
    for (const SoundRecipe& s : sounds.items)
        record << s.name << '\n';
    if (!record)
        return {"cannot write " + options.record.string()};
    return {};
}

std::vector<std::string> finishPack(const FinishOptions& options) {
    std::string recorded;
    if (!readText(options.record, recorded))
        return {"cannot read " + options.record.string() + " (draw the pack first)"};
    std::set<std::string> files;
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            files.insert(line);
    // A snapshot of the drawn names, because `files` grows with each copy and could no longer tell
    // a drawn file from one copied earlier.
    std::set<std::string> drawn = files;

    std::vector<std::string> problems;
    for (const auto& [source, name] : options.copies) {
        // Tested before copying, since overwrite_existing would replace the drawn file.
        if (drawn.count(name)) {
            problems.push_back(source.string() + ": '" + name + "' is already drawn from the manifest");
            continue;
        }
        std::error_code ec;
        fs::copy_file(source, options.out / name, fs::copy_options::overwrite_existing, ec);
        if (ec)
            problems.push_back("cannot copy " + source.string() + ": " + ec.message());
        else if (!files.insert(name).second)
            problems.push_back(source.string() + ": a second file named '" + name + "'");
    }
    // Checks drawn and copied names alike. A failed copy never entered `files`, so it is not
    // reported a second time here.
    for (const std::string& name : files)
        if (!fs::is_regular_file(options.out / name))
            problems.push_back("'" + name + "' is missing from " + options.out.string());
    if (!problems.empty())
        return problems;

    std::ofstream list(options.out / packListName, std::ios::trunc);
    for (const std::string& name : files)
        list << name << '\n';
    if (!list)
        return {"cannot write " + (options.out / packListName).string()};
    return {};
}

} // namespace assetgen
