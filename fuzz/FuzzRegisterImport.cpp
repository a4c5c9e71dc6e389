// The register's import on arbitrary documents. Property: whatever the import
// takes comes back from the settings file exactly, field by field, so that no
// imported text can be cut, split into a forged entry or merged into another.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "registry/RegisterDocument.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"

namespace {

// A data folder of the run's own, in memory where the system has it.
const std::string& DataFolder() {
    static const std::string folder = [] {
        std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/zoren-fuzz-import-XXXXXX"
                                                              : "/tmp/zoren-fuzz-import-XXXXXX";
        const char* dir = ::mkdtemp(pattern.data());
        if (!dir) std::abort();
        static std::string made = dir;
        std::atexit([] { std::filesystem::remove_all(made); });
        return made + "/";
    }();
    return folder;
}

void Fail(const char* what, int record) {
    std::fprintf(stderr, "imported record %d: %s does not read back the same\n", record, what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    std::vector<TImportedRecord> records;
    std::string error;
    std::size_t at = 0;
    if (!ParseRegisterJson(document, records, error, &at)) {
        if (at != std::string::npos && at >= document.size()) std::abort();  // a fault's line inside the text
        return 0;
    }
    const std::string& folder = DataFolder();
    ZOREN_OBJECT_LIST list;
    // Twice: the second pass replaces, the path the engineer takes to update a register.
    ImportRecords(list, records, false, folder);
    ImportRecords(list, records, true, folder);
    const std::string file = folder + "ZorEN_MQTT.ini";
    {
        TFastIniFile ini(file, true);
        list.Save(ini);
        ini.Modified = false;
        if (!ini.Save()) std::abort();
    }
    TFastIniFile ini(file);
    ZOREN_OBJECT_LIST loaded;
    loaded.Load(ini);
    if (loaded.Count() != list.Count()) Fail("the count", -1);
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT &a = *list.Get(i), &b = *loaded.Get(i);
        if (a.Name != b.Name) Fail("Name", i);
        if (a.Ip != b.Ip) Fail("Ip", i);
        if (a.Path != b.Path) Fail("Path", i);
        if (a.Comment != b.Comment) Fail("Comment", i);
        if (a.MqttId != b.MqttId) Fail("MqttId", i);
        if (a.MqttIndex != b.MqttIndex) Fail("MqttIndex", i);
        if (a.Login != b.Login) Fail("Login", i);
        if (a.Password != b.Password) Fail("Password", i);
    }
    // The controllers' folders it made are not the next input's business.
    std::error_code ec;
    std::filesystem::remove_all(folder + "Objects", ec);
    return 0;
}
