#pragma once
// Developer counters of camera changes and battle-information lines; main thread.
#include <optional>
#include <string>
#include <vector>

class GameEditDebugManager {
public:
    static inline int FightCameraChangeNum = 0;
    static inline int BattleInfoChangeNum = 0;
    // Absent until InitBattleInfo.
    static inline std::optional<std::vector<std::string>> BattleInfoList;

    static void FightCameraChange() { ++FightCameraChangeNum; }
    static void InitFightCameraDebug() { FightCameraChangeNum = 0; }
    static void InitBattleInfo() {
        BattleInfoChangeNum = 0;
        BattleInfoList.emplace();
    }
    // Appends and counts when the list exists.
    static void AddBattleInfo(std::string text) {
        if (!BattleInfoList) return;
        BattleInfoList->push_back(std::move(text));
        ++BattleInfoChangeNum;
    }
};
