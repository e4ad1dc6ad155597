#pragma once
// A view over the array part of a pinned script table: the host reads and writes the table's
// slots directly, without going through the interpreter. The base view is never bound: its
// reads give 0 and its writes do nothing.
#include <cstdint>
#include <string>

class LuaArrAccess {
public:
    virtual ~LuaArrAccess() = default;

    virtual std::string ToString() const;
    virtual void OnPin(void* tableAddress);
    virtual void OnGC();
    virtual void AutoDetectArch();
    virtual bool IsValid() const;
    virtual int32_t GetArrayCapacity() const;
    virtual int32_t GetInt(int32_t i) const;
    virtual void SetInt(int32_t i, int32_t value);
    virtual int64_t GetLong(int32_t i) const;
    virtual void SetLong(int32_t i, int64_t value);
    virtual double GetDouble(int32_t i) const;
    virtual void SetDouble(int32_t i, double value);
};
