// The runner's arguments, from its address's query (?arg=...).
Module['arguments'] = new URLSearchParams(location.search).getAll('arg');
