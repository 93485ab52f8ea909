-- The toolkit scenario: builds the window of every widget kind from its
-- template, adds a particle effect, and writes each handler call to `calls`
-- with a running number that is part of the script's saved state.
state = { count = 0, typed = "" }
calls = {}

local function record(text)
  state.count = state.count + 1
  calls[#calls + 1] = state.count .. ":" .. text
end

function on_action(window, action, source)
  local id = source and source:GetId() or "nil"
  if action == "text_changed" then
    state.typed = ConvertToCEditWidget(source):GetText()
    record(id .. ":" .. action .. ":" .. state.typed)
  elseif action == "line_selected" then
    record(id .. ":" .. action .. ":" .. ConvertToCListWidget(source):SelectedLine())
  elseif action == "value_changed" and ConvertToCSliderWidget(source) then
    record(id .. ":" .. action .. ":" .. string.format("%.2f", ConvertToCSliderWidget(source):GetValue()))
  elseif action == "value_changed" and ConvertToCScrollWidget(source) then
    record(id .. ":" .. action .. ":" .. ConvertToCScrollWidget(source):GetValue())
  elseif action == "checked" then
    record(id .. ":" .. action .. ":" .. tostring(ConvertToCCheckboxWidget(source):IsChecked()))
  else
    record(id .. ":" .. action)
  end
end

function on_key(window, key, mods)
  record("key:" .. key .. ":" .. mods)
end

function open_toolkit(agent, machine, file)
  loader = CLoader(false)
  loader:LoadFile(file)
  local window = CLuaWindow(loader:GetTemplate("toolkit_window"), machine)
  agent:AddWidget(window)
  ConvertToCListWidget(window:GetWidget("scores")):SelectLine(0)
  ConvertToCFlashHintWidget(window:GetWidget("tip")):SetArrowOffset(3)

  -- A spark drifting left across the bottom of the window.
  local effect = CParticleWidget("sparks", 9)
  local node = CParticleNode()
  node:SetImage("IMAGE_TK_SPARK")
  node:SetPosition(380, 280)
  node:SetSpeed(-40, -5)
  node:SetEternal(true)
  effect:AddParticleNode(node)
  window:AddWidget(effect)
  effect:Start()
  calls = {}
end

function take_calls()
  local joined = table.concat(calls, " ")
  calls = {}
  return joined
end

-- The script's own state beside the widget tree, as a game save keeps it.
function lua_save(path)
  local file = assert(io.open(path, "wb"))
  file:write(pluto.persist({}, state))
  file:close()
end

function lua_load(path)
  local file = assert(io.open(path, "rb"))
  state = pluto.unpersist({}, file:read("*a"))
  file:close()
end
