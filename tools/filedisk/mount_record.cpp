#include "mount_record.h"

#include <fstream>
#include <map>

namespace filedisk {

namespace fs = std::filesystem;

bool writeRecord(const fs::path& file, const MountRecord& record) {
    const fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "device=" << record.deviceNumber << "\nimage=" << record.image.string()
            << "\nloop=" << record.loopDevice << "\nmountpoint=" << record.mountPoint.string()
            << "\ndriver=" << record.driver << "\nreadonly=" << (record.readOnly ? "yes" : "no")
            << "\n";
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    return !ec;
}

std::optional<MountRecord> readRecord(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    MountRecord record{values["device"],     values["image"],  values["loop"],
                       values["mountpoint"], values["driver"], values["readonly"] == "yes"};
    if (record.image.empty() || record.loopDevice.empty() || record.mountPoint.empty())
        return std::nullopt;
    return record;
}

}  // namespace filedisk
