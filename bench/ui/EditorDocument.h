// The generated 1 MB configuration both editor benchmarks open.
#pragma once

#include <cstddef>
#include <string>

// A controller's configuration as it comes from the field: one building with many blocks,
// each with its parameters and MQTT objects with their topics; 4-space indents, UTF-8.
inline std::string ConfigurationText(std::size_t atLeast) {
    // The string only ever grows by appending; the size test runs before each device block, so the
    // result reaches atLeast and overshoots by at most one block. If atLeast is smaller than the
    // header, no device is added and only the header and the closing brackets are returned.
    std::string s;
    // The header leaves the devices array open after the SYS device with no trailing comma. Each
    // generated device starts with ",\n", so the array stays valid JSON whatever the count.
    s += "{\n"
         "    \"mqtt\": {\n"
         "        \"host\": \"broker.dispatch.local\",\n"
         "        \"port\": 8883,\n"
         "        \"username\": \"zoren1001\",\n"
         "        \"password\": \"Mq7!secret\",\n"
         "        \"qos\": 1,\n"
         "        \"retain\": false,\n"
         "        \"willTopic\": \"zoren/1001/online\",\n"
         "        \"willMessage\": \"0\",\n"
         "        \"addTimestamp\": true,\n"
         "        \"buffering\": \"1\"\n"
         "    },\n"
         "    \"http\": {\n"
         "        \"password\": \"admin:pa:ss\"\n"
         "    },\n"
         "    \"staticTopics\": {\n"
         "        \"MQT/INF\": { \"model\": \"ZOREN-RF\", \"fw\": \"2.4.1\" }\n"
         "    },\n"
         "    \"buildings\": [\n"
         "        {\n"
         "            \"id\": \"1001\",\n"
         "            \"connection\": {\n"
         "                \"type\": \"ravikgw\",\n"
         "                \"ip\": \"192.168.10.50\",\n"
         "                \"port\": 4001,\n"
         "                \"serial\": \"/dev/ttyS2\"\n"
         "            },\n"
         "            \"devices\": [\n"
         "                {\n"
         "                    \"type\": \"SYS\",\n"
         "                    \"addr\": 0,\n"
         "                    \"topics\": {\n"
         "                        \"MQT\": {\n"
         "                            \"CNN\": { \"r\": 1, \"w\": -1 },\n"
         "                            \"PVD\": { \"r\": 2, \"w\": -1 },\n"
         "                            \"LVL\": { \"r\": 3, \"w\": -1 },\n"
         "                            \"BTR\": { \"r\": 4, \"w\": -1 },\n"
         "                            \"ALR\": { \"r\": 5, \"w\": -1 },\n"
         "                            \"STT\": { \"r\": 0, \"w\": -1 }\n"
         "                        }\n"
         "                    }\n"
         "                }";
    // Indexed by (addr + t) % 8, so neighbouring addresses rotate through these prefixes.
    static const char* const veltObjects[] = {"DSC", "FAL", "ALR", "WTR", "GAS", "SCM", "DOR", "TMP"};
    // Indexed by (addr + k) % 5; the Cyrillic puts multi-byte characters into the text.
    static const char* const rumlAlarms[] = {"Дверь шахты открыта", "Перегрузка кабины", "Обрыв связи",
                                             "Нет напряжения", "Застревание"};
    // Numbering starts at 1 because the SYS device above already holds addr 0.
    for (int addr = 1; s.size() < atLeast; ++addr) {
        const std::string a = std::to_string(addr);
        s += ",\n                {\n";
        // Addresses 1 and 2 are VELT, 3 is RUML, and so on: two of every three.
        if (addr % 3 != 0) {
            s += "                    \"type\": \"VELT\",\n";
            s += "                    \"addr\": " + a + ",\n";
            // The debug value is 1 for odd addresses and 0 for even ones.
            s += "                    \"params\": { \"debug\": " + std::to_string(addr % 2) +
                 ", \"type1\": 1, \"type2\": 2, \"type3\": \"3\", \"type4\": 4, \"type5\": 0 },\n";
            s += "                    \"topics\": {\n";
            // For addr 1, t=0 gives key "FAL/1" with ALR r 1 and STT r 9, and t=5 gives "DOR/1"
            // with r 6 and 14. Only the last of the six topics omits the comma.
            for (int t = 0; t < 6; ++t) {
                const std::string r = std::to_string(t + 1);
                s += std::string("                        \"") + veltObjects[(addr + t) % 8] + "/" + a +
                     "\": { \"ALR\": { \"r\": " + r +
                     ", \"w\": -1 }, \"STT\": { \"r\": " + std::to_string(t + 9) + ", \"w\": -1 } }" +
                     (t < 5 ? ",\n" : "\n");
            }
        } else {
            s += "                    \"type\": \"RUML\",\n";
            s += "                    \"addr\": " + a + ",\n";
            s += "                    \"params\": {\n";
            s += "                        \"debug\": 0,\n";
            // For addr 3 the keys are alarm1.4 to alarm3.4, with values starting "1,10,3,0,",
            // "1,11,3,0," and "1,12,3,0,", and alarm texts at indices 3, 4 and 0.
            for (int k = 0; k < 3; ++k)
                s += "                        \"alarm" + std::to_string(k + 1) + "." +
                     std::to_string(addr % 8 + 1) + "\": \"1," + std::to_string(10 + k) + ",3,0," +
                     rumlAlarms[(addr + k) % 5] + "\"" + (k < 2 ? ",\n" : "\n");
            s += "                    },\n";
            s += "                    \"topics\": {\n";
            // For lift t the registers are 3+10t, 8+10t and 9+10t; for t=2 that gives 23, 28 and
            // 29. Only ALM is writable.
            for (int t = 0; t < 4; ++t)
                s += "                        \"LFT/" + std::to_string(t + 1) +
                     "\": { \"STT\": { \"r\": " + std::to_string(3 + 10 * t) +
                     ", \"w\": -1 }, \"TMP\": { \"r\": " + std::to_string(8 + 10 * t) +
                     ", \"w\": -1 }, \"ALM\": { \"r\": " + std::to_string(9 + 10 * t) + ", \"w\": 2 } }" +
                     (t < 3 ? ",\n" : "\n");
        }
        // This closes the topics object that both branches open.
        s += "                    }\n";
        // No newline is written here, so the next block's ",\n" or the footer's "\n" follows
        // directly.
        s += "                }";
    }
    // Closes the devices array, the building, the buildings array and the root.
    s += "\n            ]\n        }\n    ]\n}\n";
    return s;
}
