/*
 * Keeps a two-way ownership link: each component records its owner, and each owner keeps raw
 * pointers that it deletes on destruction. Insert and Remove keep both sides matching, so
 * reparenting first unlinks from the old owner.
 */
#include "framework/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Free owned components last-created first; each one unlinks itself.
    while (!m_components.empty())
        delete m_components.back();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

TComponent *TComponent::FindComponent(const std::string &name) const
{
    for (TComponent *c : m_components)
        if (c->m_name == name)
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent *component)
{
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    component->m_owner = this;
    m_components.push_back(component);
}

void TComponent::RemoveComponent(TComponent *component)
{
    auto it = std::find(m_components.begin(), m_components.end(), component);
    // A component not in this list is left alone, so a second removal does nothing.
    if (it == m_components.end())
        return;
    m_components.erase(it);
    component->m_owner = nullptr;
}
