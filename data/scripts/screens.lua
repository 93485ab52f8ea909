-- The screens of templates\menu.xml besides the main menu: profiles,
-- options and the score table. Loaded by scripts\main.lua.

------------------------------------------------------------------------
-- Profiles: at most profile_slots names show (the buttons of the screen).
profile_slots = 4
profile_name_limit = 16

function show_profiles()
  show_state("profiles")
end

function profiles_init(screen, action, source)
  local profiles = profile_manager()
  for i = 0, profile_slots - 1 do
    local b = button(screen, "profile_" .. i)
    local profile = profiles:GetProfile(i)
    if b then
      b:Hide(profile == nil)
      b:SetText(profile and profile:GetName() or "", 2)
    end
  end
  local create = button(screen, "create")
  if create then
    create:DisableButton(profiles:EnumProfiles() >= profile_slots)
  end
  local current = current_profile()
  local text = current and ("Chosen: " .. current:GetName()) or "No profile: type a name and create one"
  label(screen, "current"):SetText(text)
  -- The field takes the keys at once; it reports "activated" when it is
  -- made active, which must not count as a name entered.
  local name = ConvertToCEditWidget(screen:GetWidget("name"))
  if name and action == "init" then
    activating_name = true
    name:Activate(true)
    activating_name = false
  end
end

function profiles_choose(screen, action, source)
  local index = source and tonumber(string.match(source:GetId(), "^profile_(%d+)$"))
  if index and profile_manager():GetProfile(index) then
    profile_manager():SetCurrentProfile(index)
  end
  profiles_init(screen)
end

-- A name keeps its printable characters, without blanks at either end; an
-- empty name or one already taken is refused with a word on the screen.
function clean_profile_name(text)
  local name = string.gsub(text or "", "[%c]", "")
  name = string.match(name, "^%s*(.-)%s*$")
  if #name > profile_name_limit then
    name = string.sub(name, 1, profile_name_limit)
  end
  return name
end

function profiles_create(screen, action, source)
  if activating_name then
    return
  end
  local edit = ConvertToCEditWidget(screen:GetWidget("name"))
  if not edit then
    return
  end
  local name = clean_profile_name(edit:GetText())
  local profiles = profile_manager()
  local problem = nil
  if name == "" then
    problem = "Type a name first."
  elseif profiles:GetProfile(name) then
    problem = "There is a profile \"" .. name .. "\" already."
  elseif profiles:EnumProfiles() >= profile_slots then
    problem = "There are " .. profile_slots .. " profiles already: delete one first."
  end
  if problem then
    profiles_init(screen)
    label(screen, "current"):SetText(problem)
    return
  end
  profiles:CreateProfile(name)
  profiles:SetCurrentProfile(name)
  edit:SetText("")
  report("profile created: " .. name)
  profiles_init(screen)
end

-- Deleting a profile deletes its saved game too.
function profiles_delete(screen, action, source)
  local current = current_profile()
  if current then
    local name = current:GetName()
    profile_manager():DeleteProfile(name)
    report("profile deleted: " .. name)
  end
  profiles_init(screen)
end

------------------------------------------------------------------------
-- Options. The sliders run from 0 to 1, as the volumes do.
function show_options()
  show_state("options")
end

function options_init(screen, action, source)
  update_options(screen)
end

function update_options(screen)
  updating_options = true
  local music = ConvertToCSliderWidget(screen:GetWidget("music"))
  if music then
    music:SetValue(application:GetMusicVolume())
  end
  local sound = ConvertToCSliderWidget(screen:GetWidget("sound"))
  if sound then
    sound:SetValue(application:GetSfxVolume())
  end
  local box = ConvertToCCheckboxWidget(screen:GetWidget("full_screen"))
  if box then
    box:Check(not application.mIsWindowed)
  end
  updating_options = false
end

function options_music(screen, action, source)
  local slider = ConvertToCSliderWidget(source)
  if slider and not updating_options then
    application:SetMusicVolume(slider:GetValue())
  end
end

function options_sound(screen, action, source)
  local slider = ConvertToCSliderWidget(source)
  if slider and not updating_options then
    application:SetSfxVolume(slider:GetValue())
  end
end

function options_full_screen(screen, action, source)
  local box = ConvertToCCheckboxWidget(source)
  if box and not updating_options then
    application:SwitchScreenMode(not box:IsChecked(), false, false)
  end
end

------------------------------------------------------------------------
-- The score tables. The local table is this computer's; with a score server
-- set, opening the screen sends the scores not sent yet and brings back the
-- server's daily and global tables. The server's address is the setting
-- "ScoreServer" of settings.ini (empty: none, the game keeps to the local
-- table).
score_server_setting = "ScoreServer"
score_rows = 10  -- rows a page of the daily or global table shows

-- The screen's state: which online table and page shows, whether an update
-- is awaited.
scores_view = nil
score_server_refused = false

-- The address to send to, or nil. Only http:// and https:// addresses are
-- used; anything else is refused once with a line in the log (without the
-- text itself: it is the player's, not ours to print).
function score_server()
  local text = application:RegistryReadString(score_server_setting)
  if type(text) ~= "string" then
    return nil
  end
  text = string.match(text, "^%s*(.-)%s*$")
  if text == "" then
    return nil
  end
  local scheme = string.match(text, "^(%a[%w+.-]*)://")
  scheme = scheme and string.lower(scheme)
  if scheme ~= "http" and scheme ~= "https" then
    if not score_server_refused then
      score_server_refused = true
      report("score server setting ignored: only http:// and https:// addresses are used")
    end
    return nil
  end
  return text
end

function score_row_text(number, record)
  if record.generated then
    return string.format("%2d.  -", number)
  end
  return string.format("%2d.  %-16s %7d   level %s", number, record.name, record.score, record.level)
end

-- result is the line above the tables (nil: none), place the local row of
-- the game just ended (nil or -1: none).
function show_scores(title, result, place)
  local screen = show_state("scores")
  label(screen, "title"):SetText(title)
  label(screen, "result"):SetText(result or "")
  local records = records_manager()
  for i = 0, CRecords.max_local - 1 do
    local row = label(screen, "row_" .. i)
    if row then
      local record = records:GetRecord(0, i)
      local mark = (place == i and not record.generated) and "  <" or ""
      row:SetText(score_row_text(i + 1, record) .. mark)
    end
  end

  local url = score_server()
  -- The address saved with the tables from an earlier run counts no more
  -- than the setting does now.
  records:SetUrl(url or "")
  scores_view = { table = 1, page = 0, online = url ~= nil, waiting = false }
  if url then
    -- An update still under way (the screen was left and opened again) is
    -- awaited, not started twice; one that ended unseen is taken in first.
    if records:IsUpdateComplete() ~= CRecords.not_completed then
      records:UpdateOnlineScores()
    end
    scores_view.waiting = true
    set_scores_status(screen, "Sending scores...")
  else
    set_scores_status(screen, "No score server set: local scores only")
  end
  show_online_scores(screen)
  return screen
end

function set_scores_status(screen, text)
  local status = label(screen, "status")
  if status then
    status:SetText(text)
  end
  report("scores: " .. text)
end

-- The last page holding a real row of the table (0 when none does).
function last_score_page(kind)
  local records = records_manager()
  local size = kind == 1 and CRecords.max_daily or CRecords.max_global
  for place = size - 1, 0, -1 do
    if not records:GetRecord(kind, place).generated then
      return math.floor(place / score_rows)
    end
  end
  return 0
end

-- A hidden widget still takes clicks: a link out of use is disabled too.
function show_link(screen, id, shown)
  local link = screen:GetWidget(id)
  if link then
    link:Hide(not shown)
    link:Disable(not shown)
  end
end

-- The daily (1) or global (2) table's page, or nothing without a server.
-- Each page shown is also reported, one line, for whoever follows the run.
function show_online_scores(screen)
  local view = scores_view
  local online = view and view.online
  for _, id in ipairs({ "daily", "global", "previous", "next" }) do
    show_link(screen, id, online)
  end
  if not online then
    label(screen, "online_title"):SetText("")
    for i = 0, score_rows - 1 do
      local row = label(screen, "online_" .. i)
      if row then
        row:SetText("")
      end
    end
    return
  end
  local kind = view.table
  local last = last_score_page(kind)
  view.page = math.max(0, math.min(view.page, last))
  local names = { [1] = "Daily", [2] = "Global" }
  label(screen, "online_title"):SetText(names[kind])
  show_link(screen, "previous", view.page > 0)
  show_link(screen, "next", view.page < last)
  local records = records_manager()
  local shown = {}
  for i = 0, score_rows - 1 do
    local place = view.page * score_rows + i
    local text = score_row_text(place + 1, records:GetRecord(kind, place))
    local row = label(screen, "online_" .. i)
    if row then
      row:SetText(text)
    end
    shown[#shown + 1] = text
  end
  report("scores " .. string.lower(names[kind]) .. " page " .. (view.page + 1) .. ": " .. table.concat(shown, " | "))
end

-- Called on every update of the screen: the end of the update it awaits.
function scores_update(screen, dt)
  local view = scores_view
  if not (view and view.waiting) then
    return
  end
  local state = records_manager():IsUpdateComplete()
  if state == CRecords.not_completed then
    return
  end
  view.waiting = false
  if state == CRecords.complete_success then
    set_scores_status(screen, "Scores sent")
    view.page = 0
    show_online_scores(screen)
  else
    -- Nothing was marked sent: the next opening sends the same again.
    set_scores_status(screen, "The score server could not be reached")
  end
end

function scores_switch(screen, kind)
  if scores_view and scores_view.online then
    scores_view.table = kind
    scores_view.page = 0
    show_online_scores(screen)
  end
end

function scores_daily(screen, action, source)
  scores_switch(screen, 1)
end

function scores_global(screen, action, source)
  scores_switch(screen, 2)
end

function scores_previous(screen, action, source)
  if scores_view and scores_view.online then
    scores_view.page = scores_view.page - 1
    show_online_scores(screen)
  end
end

function scores_next(screen, action, source)
  if scores_view and scores_view.online then
    scores_view.page = scores_view.page + 1
    show_online_scores(screen)
  end
end
