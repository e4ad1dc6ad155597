#pragma once
// Stacked-value modifiers: a base value with flat bonuses, the strongest of rival boosts,
// reductions and pinned values, read as one effective `Total`.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fight/quendal/FP.h"
#include "platform/lua/Stack.h"

class Modifier : public std::enable_shared_from_this<Modifier> {
public:
    using FP = Quendal::FP;
    // The dictionary form: keys in their fixed order, every FP as its serialised integer.
    using Dict = nlohmann::ordered_json;

    // A value pinned by a buff (the buff's script table) while it lasts.
    struct BuffModifier {
        Engine::Lua::LuaTable buff;
        FP modifier;
    };

    Modifier();
    explicit Modifier(FP baseValue);
    virtual ~Modifier() = default;

    FP BaseValue() const { return _baseValue; }
    void BaseValue(FP value);

    virtual Dict ConvertToDict() const;
    // Reads every key of the class; a missing key or a value of the wrong kind throws
    // std::invalid_argument, and the keys read before it stay applied.
    virtual void ParseFromObject(const Dict& propertiesAndValues);
    virtual FP Total() const;
    virtual void Clear();
    virtual void AddModifier(FP modifier, bool additive);
    virtual void RemoveModifier(FP modifier, bool additive);
    virtual void Add(const Modifier& gm);
    virtual void Refresh();

    void GetTotal(FP& result) const { result = Total(); }
    float AsFloat() const { return Total().AsFloat(); }
    int AsInt() const { return Total().AsInt(); }
    FP TotalInt() const { return FP::Floor(Total()); }
    void GetTotalInt(FP& result) const { result = TotalInt(); }

    void AddFixedModifier(FP modifier, Engine::Lua::LuaTable buff);
    void RemoveFixedModifier(const Engine::Lua::LuaTable& buff);
    void SetMaxValue(FP value);
    void SetMinValue(FP value);

    std::string Serialize() const;
    // Parses JSON text that must hold an object, then ParseFromObject; throws std::invalid_argument.
    void Deserialize(const std::string& str);

    // Same class (any modifier for a plain Modifier) and an equal total.
    virtual bool Equals(const Modifier& obj) const;
    int GetHashCode() const;
    // "Total = " and the total with up to 7 significant digits ("Total = 1.5").
    std::string ToString() const;

    FP _baseValue;
    std::optional<std::vector<FP>> _modifiers;
    FP _modifier;
    FP _bonus;
    bool _hasMaxValue = false;
    bool _hasMinValue = false;
    FP _maxValue;
    FP _minValue;
    std::vector<BuffModifier> fixedModifier;

protected:
    // The plain total: base, effective entry and bonus, clamped (maximum first).
    FP ModifierTotal() const;
    void ModifierAddModifier(FP modifier, bool additive);
    void ModifierRemoveModifier(FP modifier, bool additive);
    void ModifierAdd(const Modifier& gm);
    void ModifierClear();
    void ModifierConvert(Dict& d) const;
    void ModifierParse(const Dict& d);

    bool _modifiersSorted = true;  // false after a list was read from a dictionary
};

class FactorModifier : public Modifier {
public:
    FactorModifier();
    explicit FactorModifier(FP baseValue);

    Dict ConvertToDict() const override;
    void ParseFromObject(const Dict& propertiesAndValues) override;
    FP Total() const override;
    void Clear() override;
    void AddModifier(FP modifier, bool additive) override;
    void RemoveModifier(FP modifier, bool additive) override;
    void Add(const Modifier& gm) override;
    void Refresh() override;
    bool Equals(const Modifier& obj) const override;

    FP _minus = FP::One;
    FP _minusModifier = FP::Zero;
    std::optional<std::vector<FP>> _minusModifiers;
    // How many additive reductions of exactly -1 are in force: they make the factor 0 and are
    // kept out of `_minus`, so removing one restores the factor it had before.
    int _fullReductions = 0;

    void ParseFactor(const Dict& d);

private:
    bool _minusModifiersSorted = true;
};

class GameModifier : public Modifier {
public:
    GameModifier();
    explicit GameModifier(FP baseValue);
    static std::shared_ptr<GameModifier> Create(const std::string& str);

    Dict ConvertToDict() const override;
    void ParseFromObject(const Dict& propertiesAndValues) override;
    FP Total() const override;
    void Clear() override;
    void Add(const Modifier& gm) override;
    bool Equals(const Modifier& obj) const override;

    std::shared_ptr<FactorModifier> factor;

private:
    FactorModifier& Factor() const;
};

// Operators on the totals; the other operand is a modifier of the same class or an FP, on
// either side. Modifiers of two classes meet through the operators of Modifier.
#define VANTOR_MODIFIER_OPERATORS(T)                                                    \
    inline Quendal::FP operator+(const T& x, const T& y) { return x.Total() + y.Total(); } \
    VANTOR_MODIFIER_OPERATORS_NO_ADD(T)

#define VANTOR_MODIFIER_OPERATORS_NO_ADD(T)                                                   \
    inline Quendal::FP operator+(const T& x, Quendal::FP y) { return x.Total() + y; }         \
    inline Quendal::FP operator+(Quendal::FP x, const T& y) { return x + y.Total(); }         \
    inline Quendal::FP operator-(Quendal::FP x, const T& y) { return x - y.Total(); }         \
    inline Quendal::FP operator*(Quendal::FP x, const T& y) { return x * y.Total(); }         \
    inline Quendal::FP operator/(Quendal::FP x, const T& y) { return x / y.Total(); }         \
    inline Quendal::FP operator%(Quendal::FP x, const T& y) { return x % y.Total(); }         \
    inline bool operator==(Quendal::FP x, const T& y) { return x == y.Total(); }              \
    inline bool operator!=(Quendal::FP x, const T& y) { return x != y.Total(); }              \
    inline bool operator>(Quendal::FP x, const T& y) { return x > y.Total(); }                \
    inline bool operator<(Quendal::FP x, const T& y) { return x < y.Total(); }                \
    inline bool operator>=(Quendal::FP x, const T& y) { return x >= y.Total(); }              \
    inline bool operator<=(Quendal::FP x, const T& y) { return x <= y.Total(); }              \
    inline Quendal::FP operator-(const T& x, const T& y) { return x.Total() - y.Total(); }    \
    inline Quendal::FP operator-(const T& x, Quendal::FP y) { return x.Total() - y; }         \
    inline Quendal::FP operator*(const T& x, const T& y) { return x.Total() * y.Total(); }    \
    inline Quendal::FP operator*(const T& x, Quendal::FP y) { return x.Total() * y; }         \
    inline Quendal::FP operator/(const T& x, const T& y) { return x.Total() / y.Total(); }    \
    inline Quendal::FP operator/(const T& x, Quendal::FP y) { return x.Total() / y; }         \
    inline Quendal::FP operator%(const T& x, const T& y) { return x.Total() % y.Total(); }    \
    inline Quendal::FP operator%(const T& x, Quendal::FP y) { return x.Total() % y; }         \
    inline bool operator==(const T& x, const T& y) { return x.Total() == y.Total(); }         \
    inline bool operator==(const T& x, Quendal::FP y) { return x.Total() == y; }              \
    inline bool operator!=(const T& x, const T& y) { return x.Total() != y.Total(); }         \
    inline bool operator!=(const T& x, Quendal::FP y) { return x.Total() != y; }              \
    inline bool operator>(const T& x, const T& y) { return x.Total() > y.Total(); }           \
    inline bool operator>(const T& x, Quendal::FP y) { return x.Total() > y; }                \
    inline bool operator<(const T& x, const T& y) { return x.Total() < y.Total(); }           \
    inline bool operator<(const T& x, Quendal::FP y) { return x.Total() < y; }                \
    inline bool operator>=(const T& x, const T& y) { return x.Total() >= y.Total(); }         \
    inline bool operator>=(const T& x, Quendal::FP y) { return x.Total() >= y; }              \
    inline bool operator<=(const T& x, const T& y) { return x.Total() <= y.Total(); }         \
    inline bool operator<=(const T& x, Quendal::FP y) { return x.Total() <= y; }              \
    inline Quendal::FP operator-(const T& x) { return -x.Total(); }

VANTOR_MODIFIER_OPERATORS(Modifier)
VANTOR_MODIFIER_OPERATORS_NO_ADD(FactorModifier)
Quendal::FP operator+(const FactorModifier& x, const FactorModifier& y) = delete;
VANTOR_MODIFIER_OPERATORS(GameModifier)

#undef VANTOR_MODIFIER_OPERATORS
#undef VANTOR_MODIFIER_OPERATORS_NO_ADD
