// Entry points of the archive workflows that navigation calls. The archive
// jobs themselves (inspection, extraction, compression, update) arrive with
// the engine; until then these do the page bookkeeping only and never
// pretend a job ran.
#include "app/KavoForm.h"
#include "app/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/ButtonRoles.h"


void TfrmKavo::PrepareUpdate() {}
void TfrmKavo::RunUpdate() {}
void TfrmKavo::AttachSystemImageList() {}
