-- The packaged text; the demo's hot-update package replaces this module.
return "the packaged text"
