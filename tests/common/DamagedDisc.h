// A copy of the test disc's tree with one file damaged, for the tests that
// run the program (or a loader) on a bad disc. Every other file is a hard
// link to the built tree (a copy where links cannot be made), so a copy costs
// little; the damaged file is always a file of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace damageddisc {

namespace fs = std::filesystem;

// What is done to the one file.
enum class Damage {
    Remove,        // the file is gone
    Empty,         // zero bytes
    Truncate,      // `value` bytes cut off its end
    Zero,          // every byte 0, its length kept
    Random,        // every byte random (seeded by `value`), its length kept
    Invert,        // `length` bytes from `offset` inverted
    WriteU32,      // the little-endian word at `offset` set to `value`
    Folder,        // a folder in its place
    Sparse,        // `value` bytes long, its own bytes first, the rest a hole
};

struct Change {
    Damage damage;
    std::uint64_t value = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// The test disc's tree (KREXPRO_TEST_DISC_DIR) copied into `folder` under
// the test program's build folder, with `relative` (a path below the tree,
// "KREXPRO/FE/PACKAGES.CMN" say) changed by `change`. The folder is removed
// when the object goes.
class DamagedDisc {
public:
    DamagedDisc(const std::string& name, const std::string& relative, const Change& change)
        : root_(fs::path(KREXPRO_TEST_DISC_DIR).parent_path() / ("damaged-" + name + "-" + std::to_string(getpid())))
    {
        std::error_code error;
        fs::remove_all(root_, error);
        const fs::path source = KREXPRO_TEST_DISC_DIR;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
            const fs::path target = root_ / fs::relative(entry.path(), source);
            if (entry.is_directory()) {
                fs::create_directories(target);
                continue;
            }
            fs::create_directories(target.parent_path());
            fs::create_hard_link(entry.path(), target, error);
            if (error)
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
        Apply(root_ / relative, change);
    }
    ~DamagedDisc()
    {
        std::error_code error;
        fs::remove_all(root_, error);
    }
    DamagedDisc(const DamagedDisc&) = delete;
    DamagedDisc& operator=(const DamagedDisc&) = delete;

    // The folder to give the program with --host-dir.
    std::string Folder() const { return root_.string(); }

private:
    static std::vector<char> Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const fs::path& file, const std::vector<char>& bytes)
    {
        // Never write through the link: the built tree must stay whole.
        std::error_code error;
        fs::remove(file, error);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static void Apply(const fs::path& file, const Change& change)
    {
        std::vector<char> bytes = change.damage == Damage::Remove || change.damage == Damage::Folder
                                      ? std::vector<char>()
                                      : Read(file);
        switch (change.damage) {
        case Damage::Remove:
            fs::remove(file);
            return;
        case Damage::Folder:
            fs::remove(file);
            fs::create_directories(file);
            return;
        case Damage::Empty:
            bytes.clear();
            break;
        case Damage::Truncate:
            bytes.resize(bytes.size() > change.value ? bytes.size() - change.value : 0);
            break;
        case Damage::Zero:
            std::fill(bytes.begin(), bytes.end(), 0);
            break;
        case Damage::Random: {
            std::mt19937 random(static_cast<std::uint32_t>(change.value));
            for (char& byte : bytes)
                byte = static_cast<char>(random() & 0xff);
            break;
        }
        case Damage::Invert:
            for (std::uint64_t i = change.offset; i < change.offset + change.length && i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(~bytes[i]);
            break;
        case Damage::WriteU32:
            if (bytes.size() < change.offset + 4)
                bytes.resize(change.offset + 4);
            for (int i = 0; i < 4; ++i)
                bytes[change.offset + i] = static_cast<char>((change.value >> (8 * i)) & 0xff);
            break;
        case Damage::Sparse: {
            Write(file, bytes);
            fs::resize_file(file, change.value);
            return;
        }
        }
        Write(file, bytes);
    }

    fs::path root_;
};

} // namespace damageddisc
