#pragma once
#include <cstdint>
#include <string>
#include <vector>

// TComponent: the root of the component model. An owner frees the components
// it owns when it is destroyed; a component freed first leaves its owner's
// list. Plain C++ so that the engine components can derive from it too.
class TComponent {
public:
    explicit TComponent(TComponent *owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    TComponent *Owner() const { return m_owner; }
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent *Components(int index) const { return m_components.at(static_cast<size_t>(index)); }
    TComponent *FindComponent(const std::string &name) const;

    const std::string &Name() const { return m_name; }
    void SetName(const std::string &name) { m_name = name; }
    intptr_t Tag() const { return m_tag; }
    void SetTag(intptr_t tag) { m_tag = tag; }

    void InsertComponent(TComponent *component);
    void RemoveComponent(TComponent *component);

private:
    TComponent *m_owner = nullptr;
    std::vector<TComponent *> m_components;
    std::string m_name;
    intptr_t m_tag = 0;
};
